/*
 * Boots the whole game in the harness and follows the building labels through one round: none
 * before play, one per building after start, none after restart. The windows are driven by calling
 * their click handlers directly, and frames are run after each click so that deferred work is done
 * before the labels are counted.
 */
#include <gtest/gtest.h>

#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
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
  const size_t buildings = game.Level().buildings().size();
  // With no buildings the label counts below would match trivially at zero.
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
  // A restart leaves the saved level unchanged.
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 1);
}

}  // namespace
