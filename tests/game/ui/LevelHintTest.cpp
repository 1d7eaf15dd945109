// The first level's hint: shown in the in-level window until the human side holds its first way.
#include <gtest/gtest.h>

#include "engine/ui/Graphic.h"
#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

game::LevelWind& LevelWindow(HeadlessGame& game) { return *game.Game().WindMgr->GetWind<game::LevelWind>(); }

// Boots at the saved level and presses start once the level is collected.
void StartAt(HeadlessGame& game, int levelNum) {
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  ASSERT_FALSE(game.Level().buildings().empty());
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(1);
  ASSERT_TRUE(LevelWindow(game).IsOpen()) << levelNum;
}

// The first building of the given side and the first building of another side.
std::pair<game::Building*, game::Building*> Pair(HeadlessGame& game, game::PlayerType side) {
  game::Building* own = nullptr;
  game::Building* other = nullptr;
  for (const auto& b : game.Level().buildings()) {
    game::Building* building = b.Get();
    if (!building || !building->Owner()) continue;
    const bool mine = building->Owner()->PlayerType() == side;
    if (mine && !own && building->RemainWayNum() > 0) own = building;
    if (!mine && !other) other = building;
  }
  return {own, other};
}

TEST(LevelHint, TheFirstLevelShowsItUntilTheHumanHoldsAWayAndARestartShowsItAgain) {
  HeadlessGame game({.save = R"({"CurrentLevelNum":1,"Coin":0})"});
  StartAt(game, 1);
  ASSERT_TRUE(LevelWindow(game).txtHint);
  EXPECT_TRUE(LevelWindow(game).IsHintShown());
  EXPECT_EQ(LevelWindow(game).txtHint->GetText(), "Drag from your house to another building");

  // A computer player's way is not the human's first way.
  auto [ai, human] = Pair(game, game::PlayerType::AI);
  ASSERT_TRUE(ai && human);
  ai->CreateWay(*human);
  ASSERT_TRUE(ai->GetWay(*human));
  game.Frames(2);
  EXPECT_TRUE(LevelWindow(game).IsHintShown());

  auto [from, to] = Pair(game, game::PlayerType::Player);
  ASSERT_TRUE(from && to);
  from->CreateWay(*to);
  ASSERT_FALSE(from->GetWayMap().empty());
  game.Frames(1);
  EXPECT_FALSE(LevelWindow(game).IsHintShown());
  game.Frames(30);
  EXPECT_FALSE(LevelWindow(game).IsHintShown());

  // A replay of the first level teaches again.
  LevelWindow(game).ClickBtnRestart();
  game.Frames(2);
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(1);
  EXPECT_TRUE(LevelWindow(game).IsHintShown());
}

TEST(LevelHint, OtherLevelsNeverShowIt) {
  for (int n : {2, 5, 10}) {
    HeadlessGame game({.save = R"({"CurrentLevelNum":)" + std::to_string(n) + R"(,"Coin":0})"});
    StartAt(game, n);
    ASSERT_TRUE(LevelWindow(game).txtHint);
    EXPECT_FALSE(LevelWindow(game).IsHintShown()) << n;
  }
}

// A level played from a file is no level of the list: captioned with the file's name, and no hint.
TEST(LevelHint, ALevelFromAFileShowsItsNameAndNoHint) {
  HeadlessGame game({.save = R"({"CurrentLevelNum":1,"Coin":0})"});
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  const std::string text = R"({"Player":{"PT":0,"PC":0,"H":[{"P":{"x":-2,"z":-5},"L":10,"ML":60,"WT":1,"WS":0.5,"CWC":0.2,"SC":1,"GL":2}],"T":[]},
    "AI":[{"PT":1,"PC":2,"H":[{"P":{"x":2,"z":5},"L":10,"ML":60,"WT":1,"WS":0.5,"CWC":0.2,"SC":1,"GL":2}],"T":[],"AD":99,"MinRD":99,"MaxRD":99}],"Obst":[]})";
  game.Game().LevelSys->LoadLevelFromText(text, "some/folder/Showcase.json");
  game.Frames(1);
  ASSERT_FALSE(game.Level().buildings().empty());
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(1);
  ASSERT_TRUE(LevelWindow(game).IsOpen());
  EXPECT_EQ(LevelWindow(game).txtLevel->GetText(), "Showcase");
  EXPECT_FALSE(LevelWindow(game).IsHintShown());
  // Back to the list: the caption and the hint of level 1 return.
  LevelWindow(game).ClickBtnRestart();
  game.Frames(2);
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(1);
  EXPECT_EQ(LevelWindow(game).txtLevel->GetText(), "Level 1");
  EXPECT_TRUE(LevelWindow(game).IsHintShown());
}

}  // namespace
