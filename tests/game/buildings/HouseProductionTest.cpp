#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/buildings/House.h"
#include "game/config/LevelLimits.h"
#include "game/ways/DefaultWarrior.h"
#include "game/ways/WayStandard.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"

namespace {


// A computer house at the origin and human houses to aim ways at; the match is collected and started.
struct Production {
  harness::World w;
  game::PlayerController* human = nullptr;
  game::PlayerController* ai = nullptr;

  explicit Production(game::HouseData aiHouse, int aiType = 1)
      : w(harness::WorldBuilder()
              .With(harness::Driver::Human, harness::Side(0, 0,
                                                          {harness::House({-6, 0, 8}, 5, 30), harness::House({0, 0, 8}, 5, 30),
                                                           harness::House({6, 0, 8}, 5, 30)}))
              .With(harness::Driver::Idle, harness::Side(aiType, 2, {aiHouse}))),
        human(w.SideOf({0})),
        ai(w.SideOf({1})) {
    w.level->StartPlay();
  }
  game::House& House() { return static_cast<game::House&>(*ai->OwnBuildings().at(0).Get()); }
  game::Building& Target(size_t i) { return *human->OwnBuildings().at(i).Get(); }
  void AddWays(size_t n) {
    for (size_t i = 0; i < n; ++i) w.LayWay(House(), Target(i));
  }
  size_t Warriors() { return w.Scene().FindComponents<game::DefaultWarrior>().size(); }
};

game::HouseData Data(float ws, float cwc, int level, int maxLevel = 50) {
  game::HouseData h = harness::House({0, 0, 0}, level, maxLevel);
  h.WS = ws;
  h.CWC = cwc;
  return h;
}

TEST(HouseProduction, RateFollowsSpeedStageAndWayCount) {
  struct Case {
    float ws, cwc;
    int level;
    size_t ways;
    float rate;
  };
  // At WS 0.5 a single way gives 1.0 in stage 1 and 1.2 in stage 3. Every way after the first
  // takes off 0.7 times CWC: with 0.2 that is 0.14, so two ways give 0.86, and with WS 0.25 and
  // CWC 1.0 three ways give 0.5 - 1.4 = -0.9.
  const Case cases[] = {
      {0.5f, 0.2f, 5, 1, 1.0f},   {0.5f, 0.2f, 5, 2, 0.86f},  {0.5f, 0.2f, 35, 1, 1.2f},
      {0.5f, 0.2f, 35, 3, 0.92f}, {0.25f, 1.0f, 5, 3, -0.9f}, {0.5f, 0.2f, 15, 2, 0.96f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "WS " << c.ws << " CWC " << c.cwc << " level " << c.level << " ways " << c.ways);
    Production p(Data(c.ws, c.cwc, c.level));
    p.AddWays(c.ways);
    EXPECT_NEAR(p.House().ProductionRate(), c.rate, 1e-5);
    p.w.Scene().RunFrame(0.1f);
    // Progress is rate times frame time, and the negative case must come out below zero too.
    EXPECT_NEAR(p.House().Progress(), 0.1f * c.rate, 1e-5);
  }
}

TEST(HouseProduction, OneWarriorPerWayEachTimeProgressFills) {
  Production p(Data(0.5f, 0.2f, 5));
  p.AddWays(2);  // rate 0.86: a wave of two about every 1.163 s
  float firstWave = -1;
  // Eighty frames are 1.33 s, enough for one wave and too short for a second. The loop ends on the
  // frame that shows warriors, so the checks below see the first wave just as it appears.
  for (int frame = 1; frame <= 80 && firstWave < 0; ++frame) {
    p.w.Scene().RunFrame(1.0f / 60);
    if (p.Warriors() > 0) firstWave = frame / 60.0f;
  }
  EXPECT_NEAR(firstWave, 1.0f / 0.86f, 1.0f / 60);
  ASSERT_EQ(p.Warriors(), 2u);
  EXPECT_EQ(p.House().Progress(), 0.0f);
  // Each warrior stands at the spawn point, aims at its own way's building and carries the house's material.
  auto warriors = p.w.Scene().FindComponents<game::DefaultWarrior>();
  // Pairing warrior i with target i depends on the scene listing warriors in the order they were
  // made, which is the order the ways were laid.
  for (size_t i = 0; i < warriors.size(); ++i) {
    EXPECT_EQ(warriors[i]->Home(), &p.House());
    EXPECT_EQ(warriors[i]->TargetPos(), p.Target(i).SpawnPos());
    EXPECT_EQ(warriors[i]->GetTransform().Parent(), p.w.levelTF);
    EXPECT_EQ(warriors[i]->SkinModel()->ArtRenderer()[0]->SharedMaterial(), p.House().WarriorMat());
  }
}

TEST(HouseProduction, OvershootIsDroppedAndNegativeRateSinks) {
  Production p(Data(0.5f, 0.2f, 5));
  p.AddWays(1);
  // One way in stage 1 has a rate of 1.0, so progress equals the seconds passed and 0.98 stays
  // just short of a wave.
  p.w.Scene().RunFrame(0.98f);
  EXPECT_NEAR(p.House().Progress(), 0.98f, 1e-5);
  EXPECT_EQ(p.Warriors(), 0u);
  p.w.Scene().RunFrame(0.32f);  // 0.98 -> 1.3: one wave, nothing carried over
  EXPECT_EQ(p.Warriors(), 1u);
  EXPECT_EQ(p.House().Progress(), 0.0f);

  Production sink(Data(0.25f, 1.0f, 5));
  sink.AddWays(3);
  for (int i = 0; i < 120; ++i) sink.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(sink.Warriors(), 0u);
  // Two seconds at -0.9 give -1.8: progress is not held at zero.
  EXPECT_NEAR(sink.House().Progress(), -1.8f, 1e-3);
}

// A wave goes whole or waits at full progress while the scene's warrior budgets (warriors, and the
// objects of their templates) lack room for it; it goes in the frame the room comes back.
TEST(HouseProduction, AWaveWaitsWhileTheScenesWarriorBudgetsLackRoomForIt) {
  using game::SceneBudgets;
  struct Case {
    const char* what;
    size_t warriorRoom;  // free warriors in the budget
    size_t objectRoom;   // free objects, in warriors' worth
  };
  const Case cases[] = {{"room for one warrior of two", 1, 100}, {"objects for one warrior of two", 100, 1}, {"neither", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Production p(Data(0.5f, 0.2f, 5));
    p.AddWays(2);
    const size_t perWarrior = p.House().GetWarriorSkinData()->warriorSkinTemplate->ObjectCount();
    engine::BudgetShare warriors(p.w.Scene().Budget(SceneBudgets::kWarriors, SceneBudgets::kMaxWarriorsAlive));
    engine::BudgetShare objects(p.w.Scene().Budget(SceneBudgets::kWarriorObjects, SceneBudgets::kMaxWarriorObjectsAlive));
    ASSERT_TRUE(warriors.Take(SceneBudgets::kMaxWarriorsAlive - c.warriorRoom));
    ASSERT_TRUE(objects.Take(SceneBudgets::kMaxWarriorObjectsAlive - c.objectRoom * perWarrior));
    for (int i = 0; i < 60 * 3; ++i) p.w.Scene().RunFrame(1.0f / 60);
    EXPECT_EQ(p.Warriors(), 0u);
    EXPECT_EQ(p.House().Progress(), 1.0f);  // full, not growing past it
    warriors.GiveAll();
    objects.GiveAll();
    p.w.Scene().RunFrame(1.0f / 60);
    EXPECT_EQ(p.Warriors(), 2u);
    EXPECT_EQ(p.House().Progress(), 0.0f);
    EXPECT_EQ(p.w.Scene().FindBudget(SceneBudgets::kWarriors)->used, 2u);
    EXPECT_EQ(p.w.Scene().FindBudget(SceneBudgets::kWarriorObjects)->used, 2 * perWarrior);
  }
}

// Houses at the fastest production on many ways: the scene never holds more warriors than its
// budget, reaches it, and the budget counts exactly the warriors there are as they come and die.
TEST(HouseProduction, ManyFastHousesFillTheWarriorBudgetAndNeverPassIt) {
  using game::SceneBudgets;
  std::vector<game::HouseData> targets, fast;
  for (int i = 0; i < 3; ++i) targets.push_back(harness::House({-6.0f + 6 * i, 0, 8}, 9999, 9999));
  for (int i = 0; i < 40; ++i) {
    game::HouseData h = harness::House({-10.0f + (i % 10) * 2.2f, 0, -2.0f - 2.2f * (i / 10)}, 9999, 9999);
    h.WS = game::LevelLimits::kMaxProductionSpeed;
    h.CWC = 0.2f;
    fast.push_back(h);
  }
  harness::World w(harness::WorldBuilder()
                       .With(harness::Driver::Human, harness::Side(0, 0, targets))
                       .With(harness::Driver::Idle, harness::Side(1, 2, fast)));
  auto* human = w.SideOf({0});
  auto* ai = w.SideOf({1});
  w.level->StartPlay();
  for (const auto& house : ai->OwnBuildings())
    for (const auto& target : human->OwnBuildings()) w.LayWay(*house.Get(), *target.Get());
  size_t most = 0;
  for (int frame = 0; frame < 60 * 2; ++frame) {
    w.Scene().RunFrame(1.0f / 60);
    const size_t alive = w.Scene().FindComponents<game::DefaultWarrior>().size();
    ASSERT_LE(alive, SceneBudgets::kMaxWarriorsAlive) << "frame " << frame;
    const engine::BudgetPool* pool = w.Scene().FindBudget(SceneBudgets::kWarriors);
    ASSERT_EQ(pool ? pool->used : 0, alive) << "frame " << frame;
    most = std::max(most, alive);
  }
  EXPECT_GT(most, SceneBudgets::kMaxWarriorsAlive - 3 * 40);  // within one round of waves of the budget
}

TEST(HouseGrowth, OneLevelPerIntervalByStageNeverWhenFullOrNeutral) {
  struct Case {
    int level;
    float interval;
  };
  // No ways are laid, so the houses grow. The interval of 2.2 s is divided by 1, 1.15 or 1.3 for
  // stages 1 to 3, and no house leaves its stage within the five seconds.
  for (const Case c : {Case{5, 2.2f}, Case{15, 2.2f / 1.15f}, Case{35, 2.2f / 1.3f}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    Production p(Data(0.5f, 0.2f, c.level));
    std::vector<float> rises;
    int last = p.House().Level();
    for (int frame = 1; frame <= 60 * 5; ++frame) {
      p.w.Scene().RunFrame(1.0f / 60);
      if (p.House().Level() != last) {
        rises.push_back(frame / 60.0f);
        last = p.House().Level();
      }
    }
    ASSERT_GE(rises.size(), 2u);
    // A rise is noticed only at the end of a frame, hence a tolerance of one and a half frames.
    EXPECT_NEAR(rises[0], c.interval, 1.5f / 60);
    EXPECT_NEAR(rises[1] - rises[0], c.interval, 1.5f / 60);
  }
  // Five seconds would bring two rises at the slowest interval, so an unchanged level shows that
  // growth is really off.
  Production full(Data(0.5f, 0.2f, 50, 50));
  Production neutral(Data(0.5f, 0.2f, 5), 2);
  for (int frame = 0; frame < 60 * 5; ++frame) {
    full.w.Scene().RunFrame(1.0f / 60);
    neutral.w.Scene().RunFrame(1.0f / 60);
  }
  EXPECT_EQ(full.House().Level(), 50);
  EXPECT_EQ(neutral.House().Level(), 5);
}

TEST(HouseGrowth, WaysStopGrowthAndRestartItFromZero) {
  Production p(Data(0.25f, 1.0f, 5));  // three ways: a negative rate, no warriors to disturb the count
  p.AddWays(3);
  // Three seconds are longer than the 2.2 s interval, so growth that went on behind the ways would
  // show here, or too early after they are removed.
  for (int i = 0; i < 60 * 3; ++i) p.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(p.House().Level(), 5);
  for (size_t i = 0; i < 3; ++i) p.House().RemoveWay(p.Target(i));
  for (int i = 0; i < 60 * 2; ++i) p.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(p.House().Level(), 5);  // 2.0 s after the last way went: not yet
  // Fifteen more frames make 2.25 s since the last way went, just past the interval.
  for (int i = 0; i < 15; ++i) p.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(p.House().Level(), 6);
}

TEST(HouseProduction, MissingWarriorConfigurationIsLoggedOnceAndMakesNothing) {
  engine::LogCapture log;
  Production p(harness::House({0, 0, 0}, 5, 50, 3));
  // A second computer side whose house finds no warrior parameters for its type.
  auto settings = std::make_shared<game::WarriorSettings>(*p.w.levelSys->WarriorSettings);
  settings->warriorParamsConfig.clear();
  p.w.levelSys->WarriorSettings = settings;
  auto* controller = p.w.AddSide(harness::Driver::Idle, harness::Side(1, 1, {harness::House({0, 0, -8}, 5, 50, 1)}));
  ASSERT_TRUE(controller);
  auto& bad = static_cast<game::House&>(*controller->OwnBuildings().at(0).Get());
  bad.StartPlay();
  p.w.LayWay(bad, p.Target(0));
  const size_t before = log.Lines().size();
  for (int i = 0; i < 60 * 3; ++i) p.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(p.Warriors(), 0u);
  size_t mentions = 0;
  for (const auto& line : log.Lines())
    if (line.find("House \"" + bad.GetSceneObject().Name() + "\"") != std::string::npos) ++mentions;
  EXPECT_EQ(mentions, 1u);
  EXPECT_EQ(log.Lines().size(), before);  // nothing more while the match ran on
  EXPECT_NE(p.House().Level(), 5);        // the good house still grows
}

TEST(HouseProduction, WarriorsWalkTheWayAndWearDownTheTarget) {
  Production p(Data(0.5f, 0.2f, 5));  // the computer house at the origin, human houses about 10 away
  p.AddWays(1);
  // Kept as a reference because the capture takes this house out of the list that Target reads.
  game::Building& target = p.Target(0);
  std::vector<int> levels{target.Level()};
  for (int i = 0; i < 60 * 20 && target.Owner() == p.human; ++i) {
    p.w.Scene().RunFrame(1.0f / 60);
    if (target.Level() != levels.back()) levels.push_back(target.Level());
  }
  // One level per arriving warrior (attack 1), against the target's own growth, until a hit at 0 captures.
  int drops = 0;
  // Hits and growth both move the level by one, so a larger jump between two records would mean
  // lost or doubled damage.
  for (size_t i = 1; i < levels.size(); ++i) {
    EXPECT_EQ(std::abs(levels[i] - levels[i - 1]), 1);
    if (levels[i] < levels[i - 1]) ++drops;
  }
  // Going from 5 to 0 takes five drops, plus one for each level the target regrows meanwhile.
  EXPECT_GE(drops, 5);
  EXPECT_EQ(levels.back(), 0);
  EXPECT_EQ(target.Owner(), p.ai);
}

}  // namespace
