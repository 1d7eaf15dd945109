/*
 * Plays whole matches in a headless game and checks how they end, which level number is saved and
 * what the progress bar shows. House and Side build the description, Load starts a match from it
 * by pressing the start button, and Capture then makes buildings change hands. Buildings and
 * controllers are picked by position, the player's first and then the computer's, so the order
 * inside the text decides what B and P return.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/FailWind.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"
#include "tests/game/ui/ProgressBars.h"

namespace {

using harness::HeadlessGame;

std::string House(float x, float z, int level, bool cbi = false) {
  return R"({"P":{"x":)" + std::to_string(x) + R"(,"z":)" + std::to_string(z) + R"(},"L":)" + std::to_string(level) +
         R"(,"ML":60,"WT":1,"WS":0.5,"CWC":0.2,"SC":1,"GL":2,"CBI":)" + (cbi ? "true" : "false") + "}";
}
// Takes the houses as a comma separated list without brackets. Both branches at the end supply the
// closing brace, and a side with pt 1 gets three more members before it.
std::string Side(int pt, int pc, const std::string& houses) {
  return R"({"PT":)" + std::to_string(pt) + R"(,"PC":)" + std::to_string(pc) + R"(,"H":[)" + houses + R"(],"T":[])" +
         (pt == 1 ? R"(,"AD":99,"MinRD":99,"MaxRD":99})" : "}");
}

class MatchTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a game that did not boot.
  void SetUp() override { ASSERT_TRUE(game.Boot()); }

  // Loads a description and starts the match with the human first in the controller list.
  void Load(const std::string& player, const std::string& ai, const std::string& neutral = "") {
    std::string text = R"({"Player":)" + player + R"(,"AI":[)" + ai + "]" +
                       (neutral.empty() ? "" : R"(,"Nplayer":)" + neutral) + R"(,"Obst":[]})";
    game.Game().LevelSys->LoadLevelFromText(text, "test/Match");
    game.Frames(1);
    // A failed ASSERT leaves only Load and not the calling test, and it requires Load to return
    // void.
    ASSERT_FALSE(game.Level().buildings().empty()) << text;
    game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    game.Frames(1);
  }
  // The index is not checked. With one house for the player, B(0) is that house and B(1) the first
  // one of the computer.
  game::Building& B(size_t i) { return *game.Level().buildings()[i].Get(); }
  game::PlayerController& P(size_t i) { return *game.Level().playerControllers()[i].Get(); }
  // Two hits: the first empties the building, the second, by the attacker, takes it.
  void Capture(game::Building& b, game::PlayerController& by) {
    // 1000 is far above the levels in the texts written here, the highest being 50. This hit names
    // no attacker, so the new owner is settled by the second one alone.
    b.Damage(1000, nullptr);
    b.Damage(1, &by);
  }
  // A null window counts as closed.
  bool Open(game::WindowBase* w) { return w && w->IsOpen(); }
  game::WindMgr& Windows() { return *game.Game().WindMgr; }

  // The test framework builds a new fixture for each test, so no match carries over from one test
  // to the next.
  HeadlessGame game;
};

TEST_F(MatchTest, AnIgnorableEnemyBuildingNeedNotBeTakenToWin) {
  Load(Side(0, 0, House(-2, -5, 10)), Side(1, 2, House(2, 5, 5) + "," + House(-2, 5, 5, true)));
  // B(1) is the ordinary enemy house and B(2) the one with the flag set; taking the first is
  // enough to end the match.
  Capture(B(1), P(0));
  EXPECT_TRUE(game.Level().IsEnd());
  EXPECT_TRUE(Open(Windows().GetWind<game::WinWind>()));
  EXPECT_FALSE(Open(Windows().GetWind<game::LevelWind>()));
  EXPECT_EQ(B(2).Owner(), &P(1));  // still the computer player's
}

// The flag works in one direction only. With his ordinary house gone, the human still plays on as
// long as he holds the flagged one.
TEST_F(MatchTest, AnIgnorableBuildingStillCountsAgainstLosing) {
  Load(Side(0, 0, House(-2, -5, 10) + "," + House(2, -5, 5, true)), Side(1, 2, House(2, 5, 5)));
  Capture(B(0), P(1));
  EXPECT_FALSE(game.Level().IsEnd());
  Capture(B(1), P(1));
  EXPECT_TRUE(game.Level().IsEnd());
  EXPECT_TRUE(Open(Windows().GetWind<game::FailWind>()));
}

// The level played is the one passed, whatever the save held (a tool plays any level by number), and
// a description from outside the list leaves the save alone.
TEST_F(MatchTest, WinningAdvancesFromThePlayedLevelAndWrapsAfterTheLast) {
  // Each pair is the level played and the number expected in the save afterwards. The save is set
  // to 6 first, and none of the expected numbers would follow from 6. Only the first pair spells
  // out its type, from which that of the list is deduced.
  for (auto [played, to] : {std::pair{1, 2}, {3, 4}, {10, 1}}) {
    SCOPED_TRACE(played);
    game.Game().SaveSvc->SetCurrentLevelNum(6);
    game.Game().LevelSys->LoadLevel(played);
    game.Frames(1);
    game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    game.Frames(1);
    // The human is looked up by type and not assumed to be at position 0.
    game::PlayerController* human = nullptr;
    for (const auto& c : game.Level().playerControllers())
      if (c->PlayerType() == game::PlayerType::Player) human = c.Get();
    ASSERT_TRUE(human);
    // Takes whatever the human does not own, neutral buildings included, and carries on even if
    // the match ends partway.
    for (const auto& b : game.Level().buildings())
      if (b->Owner() != human) Capture(*b.Get(), *human);
    ASSERT_TRUE(game.Level().IsEnd());
    EXPECT_TRUE(Open(Windows().GetWind<game::WinWind>()));
    EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), to);
  }
  game.Game().SaveSvc->SetCurrentLevelNum(6);
  Load(Side(0, 0, House(-2, -5, 10)), Side(1, 2, House(2, 5, 5)));
  Capture(B(1), P(0));
  ASSERT_TRUE(game.Level().IsEnd());
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 6);
}

TEST_F(MatchTest, ALossKeepsTheLevelAndLaterCapturesChangeNothing) {
  game.Game().SaveSvc->SetCurrentLevelNum(4);
  Load(Side(0, 0, House(-2, -5, 10)), Side(1, 2, House(2, 5, 5) + "," + House(-2, 5, 5)));
  Capture(B(0), P(1));
  ASSERT_TRUE(game.Level().IsEnd());
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 4);
  // Taking everything back after the end neither wins nor swaps windows.
  Capture(B(0), P(0));
  // After these captures the human owns all three buildings, which would win a match that is still
  // running.
  Capture(B(1), P(0));
  Capture(B(2), P(0));
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 4);
  EXPECT_TRUE(Open(Windows().GetWind<game::FailWind>()));
  EXPECT_FALSE(Open(Windows().GetWind<game::WinWind>()));
}

TEST_F(MatchTest, ProgressSharesCountColouredSidesOnly) {
  // The player holds 10 + 20 = 30 and the computer 30. The neutral 50 stays out of the total, so
  // each share is 30 / 60, found at the index of the side's colour number.
  Load(Side(0, 0, House(-2, -5, 10) + "," + House(2, -5, 20)), Side(1, 2, House(2, 5, 30)), Side(2, 4, House(0, 0, 50)));
  EXPECT_EQ(game.Level().ProgressShares(), (std::vector<float>{0.5f, 0, 0.5f, 0}));
}

// The drawn bar follows every change of level, growth and reinforcement included, not only damage.
TEST_F(MatchTest, ProgressBarFollowsGrowthAndLiesEndToEnd) {
  Load(Side(0, 0, House(-2, -5, 40)), Side(1, 2, House(2, 5, 10)));
  const game::LevelWind& wind = *Windows().GetWind<game::LevelWind>();
  ASSERT_TRUE(wind.IsOpen());
  // 40 of 50 levels gives 0.8 and 10 of 50 gives 0.2.
  progresstest::ExpectEndToEnd(*wind.ProgressTF, {0.8f, 0, 0.2f, 0});
  for (int i = 0; i < 20; ++i) B(1).AddLevel();  // 40 against 30
  game.Frames(40);                              // the bar's tween has run its course
  // The shares are compared exactly, so the expected ones are written as float divisions and not
  // as rounded decimals.
  EXPECT_EQ(game.Level().ProgressShares(), (std::vector<float>{40.0f / 70, 0, 30.0f / 70, 0}));
  progresstest::ExpectEndToEnd(*wind.ProgressTF, {40.0f / 70, 0, 30.0f / 70, 0});
}

TEST_F(MatchTest, TwoSidesOfOneColourShareTheTotalAndTheLaterOneShows) {
  // Two red computer players: 10 + 30 in the total, the red share shows the later one's 30.
  Load(Side(0, 0, House(-2, -5, 20)), Side(1, 2, House(2, 5, 10)) + "," + Side(1, 2, House(-2, 5, 30)));
  // The shares need not add up to 1 here: 20 / 60 and 30 / 60 leave out the 10 levels of the
  // earlier red side.
  const auto shares = game.Level().ProgressShares();
  EXPECT_FLOAT_EQ(shares[0], 20.0f / 60.0f);
  EXPECT_FLOAT_EQ(shares[2], 30.0f / 60.0f);
}

// Both houses stand at 0, so the total is 0 as well, and dividing 0 by 0 in floats would give NaN.
TEST_F(MatchTest, NoLevelsHeldMeansEmptyBarsNotNaN) {
  Load(Side(0, 0, House(-2, -5, 0)), Side(1, 2, House(2, 5, 0)));
  for (float share : game.Level().ProgressShares()) {
    EXPECT_FALSE(std::isnan(share));
    EXPECT_EQ(share, 0.0f);
  }
}

TEST_F(MatchTest, ClearAfterAnEndedMatchForgetsItAll) {
  Load(Side(0, 0, House(-2, -5, 10)), Side(1, 2, House(2, 5, 5)));
  Capture(B(1), P(0));
  // Makes sure that the match had ended, so that the false after Clear shows a real reset.
  ASSERT_TRUE(game.Level().IsEnd());
  game.Level().Clear();
  EXPECT_FALSE(game.Level().IsEnd());
  EXPECT_TRUE(game.Level().buildings().empty());
  EXPECT_TRUE(game.Level().playerControllers().empty());
}

}  // namespace
