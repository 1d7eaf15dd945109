/*
 * Drives a headless game through its windows and checks that the labels over the buildings follow
 * the match. Both tests boot, press start and run a few frames before looking at the labels, which
 * they reach through the dynamic window. One test counts them before play, during it and after a
 * restart; the other looks up each building's own label and compares its plate's alpha.
 */
#include <gtest/gtest.h>

#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/level/LevelSys.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

size_t Labels(HeadlessGame& game) {
  auto* overlay = game.Game().WindMgr->GetWind<game::DynamicWind>();
  return overlay->GetSceneObject().GetComponentsInChildren<game::HouseUI>().size();
}

TEST(GameFlow, StartGivesEveryBuildingALabelAndRestartTakesThemAway) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  game::WindMgr& windows = *game.Game().WindMgr;
  // Taken before play, so that the label count and the reloaded level are both held to the same
  // number.
  const size_t buildings = game.Level().buildings().size();
  ASSERT_GT(buildings, 0u);
  EXPECT_EQ(Labels(game), 0u);  // no labels before play

  windows.GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(2);
  EXPECT_FALSE(windows.GetWind<game::StartWind>()->IsOpen());
  EXPECT_TRUE(windows.GetWind<game::LevelWind>()->IsOpen());
  EXPECT_EQ(Labels(game), buildings);

  windows.GetWind<game::LevelWind>()->ClickBtnRestart();
  game.Frames(2);
  EXPECT_EQ(Labels(game), 0u);
  EXPECT_TRUE(windows.GetWind<game::StartWind>()->IsOpen());
  EXPECT_FALSE(windows.GetWind<game::LevelWind>()->IsOpen());
  EXPECT_EQ(game.Level().buildings().size(), buildings);  // the same level, loaded afresh
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 1);
}

// On a level where some buildings do not count for the win (level 4's far towers), their labels show
// a hollow plate and every other label a full one.
TEST(GameFlow, BuildingsThatDoNotCountForTheWinShowAHollowPlate) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  game.Game().LevelSys->LoadLevel(4);
  game.Frames(2);
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(2);
  int hollow = 0, full = 0;
  for (const auto& ref : game.Level().buildings()) {
    const game::Building* b = ref.Get();
    const game::HouseUI* label = b ? game.Game().WindMgr->GetWind<game::DynamicWind>()->LabelOf(*b) : nullptr;
    // Ends the test on a null building or a label without a plate, since the lines below
    // dereference both.
    ASSERT_TRUE(label && label->Back);
    const float alpha = label->Back->GetColor().w;
    EXPECT_FLOAT_EQ(alpha, b->IsCanBeIgnoreToWin() ? game::HouseUI::kNotCountedBackAlpha : 1.0f);
    ++(b->IsCanBeIgnoreToWin() ? hollow : full);
  }
  // Without a building of each kind, the loop would pass having checked only one of the two
  // alphas.
  EXPECT_GT(hollow, 0);
  EXPECT_GT(full, 0);
}

}  // namespace
