/*
 * Plays warriors in a started level and checks what becomes of them: dressed by their home,
 * walking, fighting, and arriving at friendly, full or enemy buildings. Each test builds its own
 * field of two sides, spawns warriors straight from a house's skin template and then runs scene
 * frames, which drive both the walking and the contacts. Speeds and distances are chosen so that
 * arrival times can be worked out. Warriors whose removal is checked are held by engine::Ref,
 * which turns false once the object is gone.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/buildings/House.h"
#include "game/ways/DefaultWarrior.h"
#include "game/ways/WarriorSkinModel.h"
#include "game/ways/WayStandard.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"

namespace {


// Human houses along z = 8, computer houses along z = -8; play has started.
struct Field {
  // Must stay the first member: members are initialised in declaration order, and human and ai are
  // read from the world in the initialiser list.
  harness::World w;
  game::PlayerController* human = nullptr;
  game::PlayerController* ai = nullptr;
  game::WarriorParamsConfig params;

  // By default each side has two houses at level 5 of 30, so a single arrival shows as a change of
  // one level without capturing or filling a house.
  explicit Field(std::vector<game::HouseData> humanHouses = {harness::House({-6, 0, 8}, 5, 30), harness::House({6, 0, 8}, 5, 30)},
                 std::vector<game::HouseData> aiHouses = {harness::House({-6, 0, -8}, 5, 30), harness::House({6, 0, -8}, 5, 30)})
      : w(harness::WorldBuilder()
              .With(harness::Driver::Human, harness::Side(0, 0, std::move(humanHouses)))
              .With(harness::Driver::Idle, harness::Side(1, 2, std::move(aiHouses)))),
        human(w.SideOf({0})),
        ai(w.SideOf({1})) {
    // A copy, so the changes below leave the level's own settings alone. With one hit point and
    // one attack a single exchange kills, and speed 2 means two units per second.
    params = *w.levelSys->WarriorSettings->GetWarriorParamsConfig(game::WarriorType::Default);
    params.hitPoints = 1;
    params.attack = 1;
    params.speed = 2;
  }
  // The cast is unchecked, which holds because the sides are built from house data only. The index
  // counts in the side's list at the time of the call, so tests take their references before any
  // capture.
  game::House& Human(size_t i) { return static_cast<game::House&>(*human->OwnBuildings().at(i).Get()); }
  game::House& Ai(size_t i) { return static_cast<game::House&>(*ai->OwnBuildings().at(i).Get()); }

  // A warrior of home's skin standing at position and walking to target.
  game::DefaultWarrior* Spawn(game::House& home, engine::Vec3 position, engine::Vec3 target,
                              const game::WarriorParamsConfig* with = nullptr) {
    engine::InstantiateParams p;
    p.parent = w.levelTF;
    p.position = position;
    auto* object = home.GetWarriorSkinData()->warriorSkinTemplate->Instantiate(w.Scene(), p);
    auto* warrior = object->GetComponent<game::DefaultWarrior>();
    // The home supplies the material and the side; without parameters of its own the warrior gets
    // the field's weak defaults.
    warrior->Init(with ? *with : params, home.WarriorMat(), home, target);
    return warrior;
  }
  // Rounds to the nearest whole frame, so 1.9 s gives 114 frames even if the float product lands
  // just below.
  void Run(float seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) w.Scene().RunFrame(1.0f / 60);
  }
  // Tells only that the type has an entry, not how often it sounded; tests that count clips use
  // Plays.
  bool Sounded(const std::string& type) { return w.Game().AudioSvc->IntervalDict().count(type) != 0; }
  std::vector<engine::AudioEvent> Plays() {
    return w.Scene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>()->Plays();
  }
  void AddWay(game::Building& from, game::Building& to) { w.LayWay(from, to); }
};

// A fatal assertion in here returns from this helper only, and the calling test carries on. Hit
// points are compared with zero by "at most", since a hit may take more than is left.
void ExpectFallen(game::DefaultWarrior& warrior, int jellyLayer) {
  EXPECT_LE(warrior.HP(), 0);
  EXPECT_EQ(warrior.Speed(), 0.0f);
  for (const auto& c : warrior.SkinModel()->CollisionWithGroundCol()) {
    EXPECT_EQ(c->GetSceneObject().Layer(), jellyLayer);
    EXPECT_FALSE(c->IsTrigger());
    auto* body = c->GetSceneObject().GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
  }
  EXPECT_TRUE(warrior.SkinModel()->GetAnimator()->IsDead());
}

TEST(WarriorInit, DressesFacesAndWalks) {
  Field f;
  const engine::Vec3 start(0, 0, 0), target(0, 0, 4);
  auto* warrior = f.Spawn(f.Human(0), start, target);
  const int warriorLayer = *f.w.Physics().Settings().layers.NameToLayer("Warrior");
  auto* model = warrior->SkinModel();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->ArtRenderer()[0]->SharedMaterial(), f.Human(0).WarriorMat());
  for (const auto& c : model->CollisionWithGroundCol()) {
    EXPECT_EQ(c->GetSceneObject().Layer(), warriorLayer);
    EXPECT_TRUE(c->IsTrigger());
    auto* body = c->GetSceneObject().GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    EXPECT_EQ(body->GetCollisionDetectionMode(), engine::CollisionDetectionMode::ContinuousSpeculative);
  }
  EXPECT_TRUE(model->GetAnimator()->GetBool("Animate"));
  // The dot product of two unit vectors is 1 only when they point the same way, so this checks
  // that Init turned the warrior to its target.
  EXPECT_NEAR(glm::dot(warrior->GetTransform().Forward(), engine::Vec3(0, 0, 1)), 1.0f, 1e-5);
  EXPECT_EQ(warrior->HP(), 1);
  EXPECT_EQ(warrior->AttackPriority(), 10);
  EXPECT_EQ(warrior->Owner(), f.human);
  f.Run(1.0f);
  // 60 frames at speed 2 cover 2 of the 4 units, so it is caught halfway and still walking.
  EXPECT_NEAR(warrior->GetTransform().Position().z, 2.0f, 1e-3);
}

TEST(WarriorWalk, LongFrameLandsExactlyOnTheTarget) {
  Field f;
  const engine::Vec3 target(0.3f, 0, 1.7f);
  auto* warrior = f.Spawn(f.Human(0), {0, 0, 0}, target);
  // Five seconds at speed 2 would allow 10 units, but the target is only about 1.7 away, so the
  // step has to be cut short at the target.
  f.w.Scene().RunFrame(5.0f);
  EXPECT_EQ(warrior->GetTransform().Position(), target);
  f.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(warrior->GetTransform().Position(), target);  // no arrival logic: it stays there
}

// The scene steps every walk in one loop: a warrior that goes hands its place to another, which keeps
// its own target and speed; a disabled one stands until it is enabled again.
TEST(WarriorWalk, EachKeepsItsWalkWhenOthersGoOrStand) {
  Field f;
  std::vector<game::DefaultWarrior*> warriors;
  std::vector<engine::Vec3> targets;
  for (int i = 0; i < 4; ++i) {
    // Lanes at x = -3, -1, 1 and 3, each walked straight along z from 0 to 4.
    targets.emplace_back(-3.0f + 2.0f * static_cast<float>(i), 0, 4);
    warriors.push_back(f.Spawn(f.Human(0), {targets.back().x, 0, 0}, targets.back()));
  }
  f.Run(0.5f);
  f.w.Scene().Destroy(&warriors[0]->GetSceneObject());  // the last one moves into its place
  warriors[1]->SetEnabled(false);
  // Lets the requested destroy go through before the newcomer is spawned, so that the freed place
  // is there to be taken.
  f.w.Scene().RunFrame(1.0f / 60);
  // A newcomer takes the place freed at the end.
  targets.emplace_back(5, 0, 4);
  warriors.push_back(f.Spawn(f.Human(0), {5, 0, 3}, targets.back()));
  const engine::Vec3 stood = warriors[1]->GetTransform().Position();
  f.Run(1.0f);
  EXPECT_EQ(warriors[1]->GetTransform().Position(), stood);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(warriors[static_cast<size_t>(i)]->TargetPos(), targets[static_cast<size_t>(i)]);
    // 30 + 1 + 60 frames at 2/60 a frame give 3.03, hence the tolerance of 0.05 around 3.
    EXPECT_NEAR(warriors[static_cast<size_t>(i)]->GetTransform().Position().z, 3.0f, 0.05f) << "warrior " << i;
  }
  warriors[1]->SetEnabled(true);
  // Warrior 1 stood at z = 1 and has 3 units left, which take 1.5 s; the others need less.
  f.Run(2.0f);
  // Starts at 1 because warrior 0 was destroyed and its raw pointer must not be read again.
  for (int i = 1; i < 5; ++i) {
    EXPECT_EQ(warriors[static_cast<size_t>(i)]->TargetPos(), targets[static_cast<size_t>(i)]) << "warrior " << i;
    EXPECT_EQ(warriors[static_cast<size_t>(i)]->GetTransform().Position(), targets[static_cast<size_t>(i)]) << "warrior " << i;
  }
}

TEST(WarriorFight, EnemiesTradeAttacksAndTheDeadFallAndGo) {
  Field f;
  const int jelly = *f.w.Physics().Settings().layers.NameToLayer("JellyCenter");
  engine::Ref<game::DefaultWarrior> a = f.Spawn(f.Human(0), {0, 0, -1}, {0, 0, 3});
  engine::Ref<game::DefaultWarrior> b = f.Spawn(f.Ai(0), {0, 0, 1}, {0, 0, -3});
  // The cap ends the loop if the two never meet. They start 2 units apart and close at 4 units per
  // second, so contact comes within half a second.
  int frames = 0;
  while (a->HP() > 0 && frames++ < 60) f.w.Scene().RunFrame(1.0f / 60);
  // The dead must still exist here: they lie for a while before they are removed.
  ASSERT_TRUE(a && b);
  ExpectFallen(*a, jelly);
  ExpectFallen(*b, jelly);
  // Only the human side's death makes a sound, and it is one of the configured death clips.
  int deathSounds = 0;
  // A reverse search limited to position 0 is a test for "starts with", so any of the numbered or
  // named variants counts.
  for (const auto& e : f.Plays())
    if (e.clip.rfind("WarriorDeath", 0) == 0) ++deathSounds;
  EXPECT_EQ(deathSounds, 1);
  // This run and the next bracket the removal: still there 1.9 s after death, gone by 2.1 s.
  f.Run(1.9f);
  EXPECT_TRUE(a && b);
  f.Run(0.2f);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST(WarriorFight, TougherWarriorSurvivesAndFriendsPassThrough) {
  Field f;
  game::WarriorParamsConfig tough = f.params;
  tough.hitPoints = 3;
  auto* strong = f.Spawn(f.Human(0), {0, 0, -1}, {0, 0, 3}, &tough);
  engine::Ref<game::DefaultWarrior> weak = f.Spawn(f.Ai(0), {0, 0, 1}, {0, 0, -3});
  // Both belong to the computer but to different houses. They walk towards each other in a lane
  // three units away from the fight and meet at z = 0 after half a second.
  auto* friendA = f.Spawn(f.Ai(1), {3, 0, 1}, {3, 0, -3});
  auto* friendB = f.Spawn(f.Ai(0), {3, 0, -1}, {3, 0, 3});
  f.Run(0.5f);
  // Three hit points less one attack: the enemy struck once and no more.
  EXPECT_EQ(strong->HP(), 2);
  EXPECT_GT(strong->Speed(), 0.0f);
  EXPECT_LE(weak->HP(), 0);
  EXPECT_EQ(friendA->HP(), 1);
  EXPECT_EQ(friendB->HP(), 1);
}

TEST(WarriorArrival, OwnHomeIgnoredForeignDamagedThenCaptured) {
  Field f({harness::House({-6, 0, 8}, 5, 30)}, {harness::House({-6, 0, -8}, 1, 30)});
  game::House& home = f.Human(0);
  game::House& enemy = f.Ai(0);
  // Walks out through its own house's hit volume first.
  engine::Ref<game::DefaultWarrior> w1 = f.Spawn(home, home.GetTransform().Position(), enemy.SpawnPos());
  f.Run(1.0f);
  ASSERT_TRUE(w1);
  EXPECT_EQ(home.Level(), 5);
  // The houses are about 16 units apart, some 8 s of walking; with the second already run this
  // makes 10 s.
  f.Run(9.0f);
  EXPECT_FALSE(w1);
  EXPECT_EQ(enemy.Level(), 0);
  // Falling from level 1 to 0 does not change the owner; it takes one more hit at level 0, which
  // the second warrior brings.
  EXPECT_EQ(enemy.Owner(), f.ai);
  EXPECT_TRUE(f.Sounded("PlayerWarriorDamageHouse"));
  engine::Ref<game::DefaultWarrior> w2 = f.Spawn(home, enemy.SpawnPos() + engine::Vec3(0, 0, 3), enemy.SpawnPos());
  f.Run(2.0f);
  EXPECT_FALSE(w2);
  EXPECT_EQ(enemy.Owner(), f.human);
}

TEST(WarriorArrival, ComputerWarriorsMakeNoSound) {
  Field f({harness::House({-6, 0, 8}, 5, 30)}, {harness::House({-6, 0, -8}, 5, 30)});
  game::House& target = f.Human(0);
  engine::Ref<game::DefaultWarrior> w = f.Spawn(f.Ai(0), target.SpawnPos() + engine::Vec3(0, 0, -3), target.SpawnPos());
  f.Run(2.0f);
  EXPECT_FALSE(w);
  EXPECT_EQ(target.Level(), 4);
  // The house did lose a level, so the silence comes from whose warrior it was, not from a missed
  // hit.
  EXPECT_FALSE(f.Sounded("PlayerWarriorDamageHouse"));
  // Only the computer warrior dies in this fight: still silent.
  game::WarriorParamsConfig tough = f.params;
  // Five hit points keep the human's warrior alive, since its death would make a sound of its own.
  tough.hitPoints = 5;
  auto* dying = f.Spawn(f.Ai(0), {0, 0, -1}, {0, 0, 3});
  f.Spawn(f.Human(0), {0, 0, 1}, {0, 0, -3}, &tough);
  f.Run(0.5f);
  EXPECT_LE(dying->HP(), 0);
  EXPECT_FALSE(f.Sounded("PlayerWarriorDamage"));
  for (const auto& e : f.Plays()) EXPECT_NE(e.clip.rfind("WarriorDeath", 0), 0u) << e.clip;
}

TEST(WarriorArrival, OwnBuildingGainsOrPassesOnWhenFull) {
  Field f({harness::House({-6, 0, 8}, 5, 30), harness::House({6, 0, 8}, 30, 30), harness::House({0, 0, 16}, 30, 30)},
          {harness::House({-6, 0, -8}, 5, 30)});
  game::House& home = f.Human(0);
  game::House& full = f.Human(1);
  game::House& fullNoWays = f.Human(2);
  game::House& onward = f.Ai(0);

  // Its home is the full house and its target another house of the same side, so this is a
  // reinforcement and not a return home: level 5 becomes 6.
  engine::Ref<game::DefaultWarrior> reinforce = f.Spawn(full, home.SpawnPos() + engine::Vec3(0, 0, -3), home.SpawnPos());
  f.Run(2.0f);
  EXPECT_FALSE(reinforce);
  EXPECT_EQ(home.Level(), 6);

  f.AddWay(full, onward);
  const engine::Vec3 aim = full.SpawnPos();
  engine::Ref<game::DefaultWarrior> pass = f.Spawn(home, aim + engine::Vec3(0, 0, -3), aim);
  // Stops on the very frame the target changes, so the next checks see the warrior just as it was
  // redirected. The walk takes 1.5 s of the 2 s allowed, and the Ref is tested first in case the
  // warrior is removed instead.
  for (int i = 0; i < 120 && pass && pass->TargetPos() == aim; ++i) f.w.Scene().RunFrame(1.0f / 60);
  ASSERT_TRUE(pass);
  EXPECT_EQ(pass->TargetPos(), onward.WayPos());
  EXPECT_EQ(full.Level(), 30);
  // The direction is measured from the old target point, so it matches only if the warrior turned
  // from there.
  EXPECT_NEAR(glm::dot(pass->GetTransform().Forward(), glm::normalize(onward.WayPos() - aim)), 1.0f, 1e-4);
  // It jumped to the point it was walking to, then walks on.
  f.w.Scene().RunFrame(1.0f / 60);
  // One frame at speed 2 is about 0.03 units, so anything under 0.1 means it set off from the
  // point itself.
  EXPECT_LT(glm::distance(pass->GetTransform().Position(), aim), 0.1f);

  engine::Ref<game::DefaultWarrior> dropped =
      f.Spawn(home, fullNoWays.SpawnPos() + engine::Vec3(0, 0, -3), fullNoWays.SpawnPos());
  f.Run(2.0f);
  // With no way leading on, a full house takes the warrior in without gaining a level.
  EXPECT_FALSE(dropped);
  EXPECT_EQ(fullNoWays.Level(), 30);
}

TEST(WarriorArrival, CapturedHomeHandsItsWarriorsToTheNewOwner) {
  Field f({harness::House({-6, 0, 8}, 5, 30)}, {harness::House({-6, 0, -8}, 0, 30), harness::House({6, 0, -8}, 5, 30)});
  game::House& human = f.Human(0);
  game::House& aiHome = f.Ai(0);
  engine::Ref<game::DefaultWarrior> w =
      f.Spawn(aiHome, human.SpawnPos() + engine::Vec3(0, 0, -4), human.SpawnPos());
  EXPECT_EQ(w->Owner(), f.ai);
  aiHome.Damage(1, f.human);  // level 0: captured
  // The owner follows the home and is not fixed at Init, so a capture changes sides for warriors
  // already on the road.
  EXPECT_EQ(w->Owner(), f.human);
  // The 4 units take 2 s, so the warrior arrives well after the capture and is judged by its new
  // owner.
  f.Run(3.0f);
  EXPECT_FALSE(w);
  EXPECT_EQ(human.Level(), 6);  // reinforced, not damaged
}

}  // namespace
