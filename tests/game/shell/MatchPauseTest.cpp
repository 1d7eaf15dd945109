// The match holds while the application is paused (minimised, in the background) and goes on from
// where it stood when it comes back.
#include <gtest/gtest.h>

#include <vector>

#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"
#include "game/ways/DefaultWarrior.h"

namespace {

// A match at one moment, for comparing two moments. Equality is exact and takes in the clock, so a
// pause that let time creep on would show even if no house changed.
struct Snapshot {
  double time = 0;
  std::vector<int> levels;
  size_t ways = 0;
  size_t warriors = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take(harness::HeadlessGame& g) {
  Snapshot s;
  s.time = g.Scene().GetTime().time;
  for (const auto& b : g.Level().buildings())
    if (const game::Building* building = b.Get()) {
      // Kept per house in the level's order, so a change in one cannot be hidden by another.
      s.levels.push_back(building->Level());
      s.ways += building->GetWayMap().size();
    }
  s.warriors = g.Scene().FindComponents<game::DefaultWarrior>().size();
  return s;
}

TEST(MatchPause, NothingMovesWhilePausedAndPlayGoesOnAfter) {
  harness::HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Game().LevelSys->LoadLevel(3);  // computer sides that lay ways
  game.Frames(2);
  game.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  game.Frames(3 * 60);
  // Taken after 3 s of play.
  const Snapshot before = Take(game);

  game.Platform().NotifyPause(true);
  EXPECT_TRUE(game.App().Paused());
  // Four times as long as the play before it.
  game.Frames(12 * 60);
  EXPECT_EQ(Take(game), before) << "houses, ways and warriors hold while paused";

  game.Platform().NotifyPause(false);
  game.Frames(1);
  // One frame's worth has passed, not 12 s more: paused time is not caught up.
  EXPECT_NEAR(game.Scene().GetTime().time - before.time, harness::HeadlessGame::kFrame, 1e-6) << "resumes where it stood";
  game.Frames(6 * 60);
  const Snapshot after = Take(game);
  // Compares the levels alone, since the clock would make whole snapshots differ anyway.
  EXPECT_NE(after.levels, before.levels) << "and play goes on";
}

}  // namespace
