/*
 * Places a computer tower in a running match and checks when it fires, what it aims at and whom
 * its bullets hurt. Range builds the world and starts play, then supplies motionless warriors as
 * targets, single bullets with a chosen path, and shot times read from the tower's next attack
 * time. Tests set up their objects first, step the scene frame by frame and then read levels, hit
 * points and targets. Shots share a bullet budget that belongs to the scene, which a test can fill
 * to hold the tower back.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/buildings/Bullet.h"
#include "engine/core/Transform.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/config/LevelLimits.h"
#include "game/ways/DefaultWarrior.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace {


// A computer tower at the origin (plus computer houses), human houses far away unless given; play started.
struct Range {
  // Must stay ahead of human and ai: members are initialised in the order they are declared, and
  // both are looked up in this world.
  harness::World w;
  game::PlayerController* human = nullptr;
  game::PlayerController* ai = nullptr;
  game::WarriorParamsConfig params;

  explicit Range(game::TowerData tower, std::vector<game::HouseData> humanHouses = {harness::House({-20, 0, 20}, 5, 30)},
                 std::vector<game::HouseData> aiHouses = {harness::House({20, 0, 20}, 5, 30)})
      : w(harness::WorldBuilder()
              .With(harness::Driver::Human, harness::Side(0, 0, std::move(humanHouses)))
              .With(harness::Driver::Idle, harness::Side(1, 2, std::move(aiHouses), {tower}))),
        human(w.SideOf({0})),
        ai(w.SideOf({1})) {
    w.level->StartPlay();
    params = *w.levelSys->WarriorSettings->GetWarriorParamsConfig(game::WarriorType::Default);
    // A copy of the default parameters is changed, not the shared settings. With a million hit
    // points the warrior outlasts the shots, with no attack it harms nothing, and with no speed it
    // stays where it is put.
    params.hitPoints = 1000000;
    params.attack = 0;
    params.speed = 0;
  }
  // Searches the computer side once and keeps the result, so the tower can still be reached after
  // it has been captured, provided it was looked up before that.
  game::Tower& Tower() {
    if (!tower)
      for (const auto& b : ai->OwnBuildings())
        if (auto* t = dynamic_cast<game::Tower*>(b.Get())) tower = t;
    return *tower.Get();
  }
  engine::Ref<game::Tower> tower;
  // The cast is unchecked and holds because the human side in Range is built from houses alone.
  game::House& HumanHouse(size_t i = 0) { return static_cast<game::House&>(*human->OwnBuildings().at(i).Get()); }
  // Counts houses only, so the tower in the same list does not shift the index; at() throws if
  // there is no such house.
  game::House& AiHouse(size_t i = 0) {
    std::vector<game::House*> houses;
    for (const auto& b : ai->OwnBuildings())
      if (auto* h = dynamic_cast<game::House*>(b.Get())) houses.push_back(h);
    return *houses.at(i);
  }
  // Builds a warrior from the skin template of its home, which also decides whose side it is on.
  // Its goal lies one unit further along z, but with speed 0 it stays at the given place.
  game::DefaultWarrior* Warrior(game::House& home, engine::Vec3 at, int hp = 1000000) {
    engine::InstantiateParams p;
    p.parent = w.levelTF;
    p.position = at;
    auto* warrior = home.GetWarriorSkinData()->warriorSkinTemplate->Instantiate(w.Scene(), p)->GetComponent<game::DefaultWarrior>();
    game::WarriorParamsConfig with = params;
    with.hitPoints = hp;
    // Each record has its own heap allocation, so the reference passed to Init stays valid when
    // the vector grows for later warriors.
    records.push_back(std::make_unique<game::WarriorParamsConfig>(with));
    warrior->Init(*records.back(), home.WarriorMat(), home, at + engine::Vec3(0, 0, 1));
    return warrior;
  }
  // A bullet of the tower flying from `from` to a marker at `to`.
  game::Bullet* Shoot(engine::Vec3 from, engine::Vec3 to, float speed = 10) {
    // A bullet flies to a transform and not to a point, so the end of the path needs an object of
    // its own.
    auto* marker = w.Scene().CreateObject("Marker", w.levelTF);
    marker->GetTransform().SetPosition(to);
    engine::InstantiateParams p;
    p.parent = w.levelTF;
    p.position = from;
    auto* bullet = w.Game().ResSvc->LoadTemplate(game::PathDefine::Bullet, true)->Instantiate(w.Scene(), p)->GetComponent<game::Bullet>();
    bullet->Init(Tower(), engine::Vec4(0.1f, 0.2f, 0.3f, 0.5f), speed, &marker->GetTransform());
    return bullet;
  }
  // Game times at which the tower fired during the given frames.
  std::vector<double> ShotTimes(int frames) {
    std::vector<double> times;
    // Read before the first frame, so shots from earlier calls are not counted again.
    float last = Tower().NextAttackTime();
    for (int i = 0; i < frames; ++i) {
      w.Scene().RunFrame(1.0f / 60);
      // A shot moves the next attack time, so a change across the frame counts as one shot. This
      // also catches shots whose bullets have already gone, which counting live bullets would
      // miss.
      if (Tower().NextAttackTime() != last) {
        times.push_back(w.Scene().GetTime().time);
        last = Tower().NextAttackTime();
      }
    }
    return times;
  }
  size_t Bullets() { return w.Scene().FindComponents<game::Bullet>().size(); }
  std::vector<std::unique_ptr<game::WarriorParamsConfig>> records;
};

// With the default ar of 2, a warrior at distance 1.6 is in range while the houses Range places by
// default, about 28 away, are not.
game::TowerData Data(int level, float ad, float sUpL, float ar = 2) {
  game::TowerData t = harness::Tower({0, 0, 0}, level, 50);
  t.AD = ad;
  t.SUpL = sUpL;
  t.AR = ar;
  return t;
}

TEST(TowerShooting, IntervalShortensWithTheStage) {
  struct Case {
    int level;
    double interval;
  };
  for (const Case c : {Case{5, 1.0}, Case{15, 0.9}, Case{35, 0.8}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level);
    Range r(Data(c.level, 1.5f, 1));
    auto* target = r.Warrior(r.HumanHouse(), {0, 0, 1.6f});
    const auto times = r.ShotTimes(60 * 4);
    ASSERT_GE(times.size(), 3u);
    EXPECT_LT(times[0], 0.1);  // the clock has long passed: the first shot leaves at once
    // Shots fall on frames, so a gap may be off by about a frame; the tolerance is one and a half
    // frames, or 0.025 s.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], c.interval, 1.5 / 60);
    EXPECT_EQ(r.Tower().TargetTF(), target->BodyCollider() ? &target->BodyCollider()->GetTransform() : nullptr);
    // Every shot that reached the warrior took 100.
    EXPECT_EQ((1000000 - target->HP()) % 100, 0);
    // The last bullet may still be in flight, so one shot fewer than was fired must have landed:
    // four shots require at least 300 damage.
    EXPECT_GE(1000000 - target->HP(), 100 * static_cast<int>(times.size() - 1));
  }
}

TEST(TowerShooting, ZeroIntervalFiresEveryFrameAndNothingBeforeStart) {
  Range r(Data(5, 0.5f, 0));
  r.Warrior(r.HumanHouse(), {0, 0, 1.6f});
  const auto times = r.ShotTimes(30);
  // Leaves two of the thirty frames without a shot.
  EXPECT_GE(times.size(), 28u);

  // A tower that has not started holds its fire.
  harness::World idle(harness::WorldBuilder()
                          .With(harness::Driver::Human, harness::Side(0, 0, {harness::House({-20, 0, 20}, 5, 30)}))
                          .With(harness::Driver::Idle, harness::Side(1, 2, {}, {Data(5, 0.5f, 0)})));
  auto* side = idle.SideOf({1});
  // Built by hand because the Range constructor would start play; here StartPlay is never called.
  for (int i = 0; i < 30; ++i) idle.Scene().RunFrame(1.0f / 60);
  EXPECT_FALSE(static_cast<game::Tower*>(side->OwnBuildings()[0].Get())->IsStart());
  EXPECT_TRUE(idle.Scene().FindComponents<game::Bullet>().empty());
}

// A tower that could fire every frame waits while the scene's bullets fill their budget, and fires
// in the frame one leaves.
TEST(TowerShooting, HoldsFireWhileTheScenesBulletBudgetIsFull) {
  using game::SceneBudgets;
  // The interval is zero, so the budget alone can keep the tower from firing.
  Range r(Data(5, 0.5f, 0));
  r.Warrior(r.HumanHouse(), {0, 0, 1.6f});
  // Draws on the same pool as real bullets and takes all of it, which fills the budget without a
  // single bullet in the scene.
  engine::BudgetShare others(r.w.Scene().Budget(SceneBudgets::kBullets, SceneBudgets::kMaxBulletsAlive));
  ASSERT_TRUE(others.Take(SceneBudgets::kMaxBulletsAlive));
  EXPECT_TRUE(r.ShotTimes(30).empty());
  EXPECT_EQ(r.Bullets(), 0u);
  others.Give(1);
  EXPECT_EQ(r.ShotTimes(1).size(), 1u);  // one bullet's room: taken at once
  // The new bullet holds the place just given back, so the pool is full again and the next frame
  // brings no shot.
  EXPECT_EQ(r.w.Scene().FindBudget(SceneBudgets::kBullets)->used, SceneBudgets::kMaxBulletsAlive);
  EXPECT_TRUE(r.ShotTimes(1).empty());
  others.GiveAll();
  EXPECT_GE(r.ShotTimes(30).size(), 28u);
}

// The radius follows its formula up to the scene's budget and is held there beyond it.
TEST(TowerShooting, FiringRadiusIsHeldAtTheBudget) {
  struct Case {
    int level;
    float ar, rUpL, scale;
  };
  const float cap = game::SceneBudgets::kMaxFiringRadius;
  // The expected values fit AR * (1 + 0.63 * RUpL * n), with n being 0, 1 and 2 at levels 5, 15
  // and 35. Level 35 with AR 2 and RUpL 0.5 gives 2 * 1.63 = 3.26, as does level 15 with RUpL 1;
  // level 35 with AR 5 and RUpL 1 would give 11.3 and is held at the cap.
  for (const Case c : {Case{35, 2, 0.5f, 2 * (1 + 0.63f * 0.5f * 2)}, Case{5, 50, 0, cap}, Case{35, 50, 50, cap},
                       Case{35, 5, 1, cap}, Case{15, 2, 1, 2 * 1.63f}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " AR " << c.ar << " RUpL " << c.rUpL);
    game::TowerData t = Data(c.level, 1.5f, 1, c.ar);
    t.RUpL = c.rUpL;
    Range r(t);
    EXPECT_NEAR(r.Tower().TowerRadiusTf()->LocalScale().x, c.scale, 1e-4);
  }
}

TEST(TowerTargets, WarriorPreferredBuildingOnlyWhileNoWarrior) {
  Range r(Data(5, 1.5f, 1, 7), {harness::House({0, 0, 5}, 5, 30)});
  game::House& enemyHouse = r.HumanHouse();
  r.ShotTimes(10);
  ASSERT_TRUE(r.Tower().TargetTF());
  // The target is a transform within the house, so the building is found by looking up through its
  // parents.
  EXPECT_EQ(r.Tower().TargetTF()->GetSceneObject().GetComponentInParent<game::Building>(true), &enemyHouse);
  // The lower number wins: the house counts 20, and the warrior that replaces it below counts 10.
  EXPECT_EQ(r.Tower().GetAttackPriority(), 20);

  // At (4, 0, -3) the warrior is 5 from the tower, exactly as far as the house at (0, 0, 5), so
  // distance cannot explain the switch. The second warrior, at (-4, 0, -3), is also 5 away.
  auto* warrior = r.Warrior(r.HumanHouse(), {4, 0, -3});
  r.ShotTimes(3);
  EXPECT_EQ(r.Tower().TargetTF(), &warrior->BodyCollider()->GetTransform());
  EXPECT_EQ(r.Tower().GetAttackPriority(), 10);
  // A second warrior of equal priority never replaces the first.
  r.Warrior(r.HumanHouse(), {-4, 0, -3});
  r.ShotTimes(3);
  EXPECT_EQ(r.Tower().TargetTF(), &warrior->BodyCollider()->GetTransform());
  // Own warriors are never targets.
  Range own(Data(5, 1.5f, 1, 7));
  own.Warrior(own.AiHouse(), {2, 0, 0});
  own.ShotTimes(10);
  EXPECT_FALSE(own.Tower().TargetTF());
}

TEST(TowerTargets, DeadTargetDroppedWithoutAShotThenAnotherTaken) {
  // With a zero interval the tower would fire in any frame in which it has a target, so an
  // unchanged attack time after the death shows that no shot was made.
  Range r(Data(5, 0.5f, 0, 4));
  auto* first = r.Warrior(r.HumanHouse(), {0, 0, 2}, 1000000);
  r.ShotTimes(5);
  ASSERT_EQ(r.Tower().TargetTF(), &first->BodyCollider()->GetTransform());
  // Twice the warrior's hit points, so it dies here, between two frames, while the tower still
  // holds it as its target.
  first->Damage(2000000, first->GetTransform().Position(), {0, 0, 1});
  const float clock = r.Tower().NextAttackTime();
  const size_t bullets = r.Bullets();
  r.w.Scene().RunFrame(1.0f / 60);
  EXPECT_FALSE(r.Tower().TargetTF());
  EXPECT_EQ(r.Tower().NextAttackTime(), clock);
  // Bullets already in flight may arrive during the frame, so the count can fall but must not
  // rise.
  EXPECT_LE(r.Bullets(), bullets);
  auto* second = r.Warrior(r.HumanHouse(), {2, 0, 0});
  r.ShotTimes(3);
  EXPECT_EQ(r.Tower().TargetTF(), &second->BodyCollider()->GetTransform());
}

TEST(TowerTargets, RadiusVolumesDoNotReportEachOther) {
  // Two towers of range 4, six apart: their radii overlap, yet each body lies outside the other's radius.
  game::TowerData far = Data(5, 1.5f, 1, 4);
  far.P = {6, 0, 0};
  harness::World w(
      harness::WorldBuilder()
          .With(harness::Driver::Human, harness::Side(0, 0, {harness::House({-20, 0, 20}, 5, 30)}, {Data(5, 1.5f, 1, 4)}))
          .With(harness::Driver::Idle, harness::Side(1, 2, {harness::House({20, 0, 20}, 5, 30)}, {far})));
  auto* human = w.SideOf({0});
  auto* ai = w.SideOf({1});
  w.level->StartPlay();
  // Ten seconds against an interval of one second at this level leaves ample time for a wrong
  // target to draw a shot.
  for (int i = 0; i < 60 * 10; ++i) w.Scene().RunFrame(1.0f / 60);
  for (auto* side : {human, ai})
    for (const auto& b : side->OwnBuildings())
      if (auto* t = dynamic_cast<game::Tower*>(b.Get())) {
        EXPECT_FALSE(t->TargetTF());
        EXPECT_EQ(t->NextAttackTime(), 0.0f);  // never fired
      }
  EXPECT_TRUE(w.Scene().FindComponents<game::Bullet>().empty());
}

TEST(Bullet, LooksHomesAndVanishesOnArrival) {
  Range r(Data(5, 1.5f, 1));
  // A Ref, not a plain pointer: it turns false when the bullet is destroyed, which the last check
  // relies on.
  engine::Ref<game::Bullet> b = r.Shoot({0, 1, 3}, {0, 1, 6}, 6);
  const engine::Color body = b->GetMeshRenderer()->GetMaterial().GetMainColor();
  EXPECT_NEAR(body.x, 0.1f, 1e-6);
  EXPECT_NEAR(body.y, 0.2f, 1e-6);
  EXPECT_NEAR(body.z, 0.3f, 1e-6);
  EXPECT_EQ(body.w, 1.0f);  // the material's own alpha
  // Shoot passes an alpha of 0.5, yet the trail, like the body, is expected to be opaque.
  EXPECT_EQ(b->GetTrailRenderer()->startColor, engine::Color(0.1f, 0.2f, 0.3f, 1.0f));
  // At speed 6 this frame covers 1.5, from z 3 to 4.5. The later frame of 0.3 s could cover 1.8
  // where only 1.5 is left.
  r.w.Scene().RunFrame(0.25f);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->GetTransform().Position().z, 4.5f, 1e-4);
  EXPECT_FALSE(b->GetTrailRenderer()->Points().empty());
  r.w.Scene().RunFrame(0.3f);  // overshoot: lands exactly on the point and goes
  EXPECT_FALSE(b);
}

// A shot that cannot arrive (no speed, flying backwards, crawling) ends within its flight time.
TEST(Bullet, AShotThatCannotArriveEndsWithinItsFlightTime) {
  Range r(Data(5, 99, 0));
  // The marker is 30 away: the first bullet stands still, the second moves off from it, and the
  // third would need 30000 seconds.
  for (float speed : {0.0f, -5.0f, 0.001f}) r.Shoot({0, 1, 0}, {0, 1, 30}, speed);
  ASSERT_EQ(r.Bullets(), 3u);
  const int frames = static_cast<int>(game::Bullet::kMaxFlightSeconds * 60);
  // The two loops bracket the limit: the bullets must be there half a second before it and gone
  // half a second after it.
  for (int i = 0; i < frames - 30; ++i) r.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(r.Bullets(), 3u);  // until then they fly on
  for (int i = 0; i < 60; ++i) r.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(r.Bullets(), 0u);
}

TEST(Bullet, HurtsEveryBuildingButItsTowerByOneLevelWithoutCapture) {
  Range r(Data(5, 1.5f, 1), {harness::House({-20, 0, 20}, 5, 30)}, {harness::House({0, 0, 6}, 3, 30), harness::House({0, 0, 12}, 0, 30)});
  game::House& own = r.AiHouse(0);
  game::House& empty = r.AiHouse(1);
  const int towerLevel = r.Tower().Level();
  // From inside the tower, through an own house and an own house at level 0.
  r.Shoot({0, 1, 0}, {0, 1, 16});
  // The flight of 16 at speed 10 takes 1.6 s, so two seconds see it end. A longer run could let
  // the houses grow and blur the levels compared below.
  for (int i = 0; i < 120; ++i) r.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(r.Tower().Level(), towerLevel);
  EXPECT_EQ(own.Level(), 2);
  // A hit at level 0 neither takes the level below zero nor changes the owner.
  EXPECT_EQ(empty.Level(), 0);
  EXPECT_EQ(empty.Owner(), r.ai);
  EXPECT_EQ(r.Bullets(), 0u);
}

TEST(Bullet, HurtsEveryEnemyWarriorItPassesAndSparesFriends) {
  Range r(Data(5, 1.5f, 1, 0.01f));  // a radius too small to shoot by itself
  auto* a = r.Warrior(r.HumanHouse(), {0, 0, 3}, 150);
  auto* b = r.Warrior(r.HumanHouse(), {0, 0, 5}, 150);
  auto* friendly = r.Warrior(r.AiHouse(), {0, 0, 7}, 150);
  engine::Ref<game::Bullet> bullet = r.Shoot({0, 0.4f, 1}, {0, 0.4f, 9});
  for (int i = 0; i < 90; ++i) r.w.Scene().RunFrame(1.0f / 60);
  // One hit takes 100, so 50 left of 150 shows that the bullet hurt each warrior once, though it
  // may overlap a body for several frames.
  EXPECT_EQ(a->HP(), 50);
  EXPECT_EQ(b->HP(), 50);
  EXPECT_EQ(friendly->HP(), 150);
  EXPECT_FALSE(bullet);
}

TEST(Bullet, CapturedTowerBulletsSideWithTheNewOwner) {
  Range r(Data(0, 1.5f, 1, 0.01f), {harness::House({-20, 0, 20}, 5, 30), harness::House({-20, 0, -20}, 5, 30)});
  auto* human = r.Warrior(r.HumanHouse(), {0, 0, 4}, 150);
  auto* computer = r.Warrior(r.AiHouse(), {0, 0, 6}, 150);
  // Slow enough for the capture to come first: after one frame the bullet is at about z 2.07,
  // short of the warriors at 4 and 6.
  r.Shoot({0, 0.4f, 2}, {0, 0.4f, 9}, 4);
  r.w.Scene().RunFrame(1.0f / 60);
  r.Tower().Damage(1, r.human);  // level 0: the human takes the tower while the bullet flies
  ASSERT_EQ(r.Tower().Owner(), r.human);
  for (int i = 0; i < 150; ++i) r.w.Scene().RunFrame(1.0f / 60);
  // The bullet was fired for the computer, but after the capture it spares the human's warrior and
  // takes 100 from the computer's.
  EXPECT_EQ(human->HP(), 150);
  EXPECT_EQ(computer->HP(), 50);
}

}  // namespace
