/*
 * Drives buildings in a headless game and checks the stage that follows from their level, damage
 * and capture, the bookkeeping of ways, the line test between two buildings, and the meshes and
 * materials they show. Apart from the HouseInit test, which instantiates bare templates, the tests
 * work on a Duel: a small world with a human side facing an idle one. Calls such as AddLevel,
 * Damage and AddWay act at once, so results are read straight after them. Frames are run first
 * only where colliders and subscriptions must be live or a tween must have finished.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Graphic.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/WindMgr.h"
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
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace {


// One house of the given data owned by a fresh neutral-coloured AI side; the second side is the human.
struct Duel {
  // Stays the first member: members are initialised in declaration order, and both side pointers
  // below are looked up in this world.
  harness::World w;
  game::PlayerController* human = nullptr;
  game::PlayerController* ai = nullptr;

  // The human side gets one level 10 house by default, so a test that only cares about the AI side
  // need not describe an opponent. Towers come last, so a test with an AI tower has to spell out
  // the human houses too.
  Duel(std::vector<game::HouseData> aiHouses, std::vector<game::HouseData> humanHouses = {harness::House({0, 0, -6}, 10, 30)},
       std::vector<game::TowerData> aiTowers = {})
      : w(harness::WorldBuilder()
              .With(harness::Driver::Human, harness::Side(0, 0, std::move(humanHouses)))
              .With(harness::Driver::Idle, harness::Side(1, 2, std::move(aiHouses), std::move(aiTowers)))),
        human(w.SideOf({0})),
        ai(w.SideOf({1})) {}
  // Houses come before towers in this list, so with three houses the first tower is index 3. The
  // list holds what the side owns now: take the reference before a capture, because afterwards the
  // building is no longer found here. A bad index throws from at() instead of reading past the
  // end.
  game::Building& AiBuilding(size_t i = 0) { return *ai->OwnBuildings().at(i).Get(); }
  // Tells only that the sound has an entry in the audio service, not how often it played or which
  // building caused it. A test with two buildings must therefore ask before the second one acts.
  bool Sounded(const std::string& type) {
    return w.Game().AudioSvc->IntervalDict().count(type) != 0;
  }
};

// One starting level and maximum, with the stage, the full flag and the caption expected from
// them.
struct StageCase {
  int level, maxLevel, stage;
  bool isMax;
  const char* text;
};

// Stage 2 starts at level 10 and stage 3 at 30, with 9 and 29 as the last levels below. Reaching
// the maximum overrides both limits: 5 of 5 is stage 3 although 5 is under 10. A level above the
// maximum, 60 of 50, also counts as full.
TEST(BuildingStage, FollowsLevelAndMaximum) {
  const StageCase cases[] = {
      {0, 50, 1, false, "0"},   {9, 50, 1, false, "9"},   {10, 50, 2, false, "10"}, {29, 50, 2, false, "29"},
      {30, 50, 3, false, "30"}, {50, 50, 3, true, "Max"}, {60, 50, 3, true, "Max"}, {4, 5, 1, false, "4"},
      {5, 5, 3, true, "Max"},
  };
  for (const StageCase& c : cases) {
    // A fresh world per case, so that no sound entry from an earlier case can spoil the check for
    // silence below.
    Duel d({harness::House({0, 0, 6}, c.level, c.maxLevel)});
    game::Building& b = d.AiBuilding();
    SCOPED_TRACE(testing::Message() << "level " << c.level << " max " << c.maxLevel);
    EXPECT_EQ(b.GetStage(), c.stage);
    EXPECT_EQ(b.GetWayNum(), c.stage);
    EXPECT_EQ(b.IsMax(), c.isMax);
    EXPECT_EQ(b.LevelText(), c.text);
    // The first stage is set without the rise effect or its sound.
    EXPECT_FALSE(b.StageUpgradeEffect()->IsPlaying());
    EXPECT_FALSE(d.Sounded("HouseStageUp"));
  }
}

// Both houses start one level below a limit: 9 to 10 enters stage 2, 29 to 30 enters stage 3. The
// maximum of 50 keeps the second from being full, so stage 3 alone does not give the caption
// "Max".
TEST(BuildingStage, RisingPlaysTheEffectAndSoundFallingDoesNot) {
  Duel d({harness::House({0, 0, 6}, 9, 50), harness::House({4, 0, 6}, 29, 50)});
  game::Building& nine = d.AiBuilding(0);
  nine.AddLevel();
  EXPECT_EQ(nine.GetStage(), 2);
  EXPECT_EQ(nine.GetWayNum(), 2);
  EXPECT_TRUE(nine.StageUpgradeEffect()->IsPlaying());
  EXPECT_TRUE(d.Sounded("HouseStageUp"));
  EXPECT_FALSE(d.Sounded("HouseMax"));

  game::Building& twentyNine = d.AiBuilding(1);
  twentyNine.AddLevel();
  EXPECT_EQ(twentyNine.GetStage(), 3);
  EXPECT_EQ(twentyNine.GetWayNum(), 3);
  EXPECT_FALSE(twentyNine.IsMax());
  EXPECT_EQ(twentyNine.LevelText(), "30");
  EXPECT_TRUE(twentyNine.StageUpgradeEffect()->IsPlaying());

  // The rise has just started the effect. It is stopped here so that the last check shows the fall
  // did not start it again. The hit takes 30 down to 5, two stages in one step.
  twentyNine.StageUpgradeEffect()->Stop(true);
  twentyNine.Damage(25, nullptr);
  EXPECT_EQ(twentyNine.Level(), 5);
  EXPECT_EQ(twentyNine.GetStage(), 1);
  EXPECT_FALSE(twentyNine.StageUpgradeEffect()->IsPlaying());
}

// With a maximum of 5 the house never sees stage 2: level 4 is stage 1, level 5 is full and so
// stage 3, and one hit brings it straight back to stage 1.
TEST(BuildingStage, SmallMaximumJumpsToThreeAndBack) {
  Duel d({harness::House({0, 0, 6}, 4, 5)});
  game::Building& b = d.AiBuilding();
  b.AddLevel();
  EXPECT_EQ(b.Level(), 5);
  EXPECT_EQ(b.GetStage(), 3);
  EXPECT_TRUE(b.IsMax());
  EXPECT_EQ(b.LevelText(), "Max");
  EXPECT_TRUE(d.Sounded("HouseMax"));
  b.Damage(1, d.human);
  EXPECT_EQ(b.Level(), 4);
  EXPECT_EQ(b.GetStage(), 1);
  EXPECT_EQ(b.GetWayNum(), 1);
  EXPECT_FALSE(b.IsMax());
  EXPECT_EQ(b.Owner(), d.ai);
}

// A hit of 5 on level 3 stops at 0. The surplus of 2 neither makes the level negative nor captures
// the house, even though an attacker is named. A side whose buildings are all at 0 is still in the
// match, since it still owns them.
TEST(BuildingDamage, HitsLowerToZeroAndKeepTheOwner) {
  Duel d({harness::House({0, 0, 6}, 3, 30)});
  game::Building& b = d.AiBuilding();
  b.Damage(5, d.human);
  EXPECT_EQ(b.Level(), 0);
  EXPECT_EQ(b.Owner(), d.ai);
  EXPECT_EQ(d.ai->AllBuildingHP(), 0);
  EXPECT_FALSE(d.w.level->IsEnd());

  // A bullet-like hit on the empty building: only the debris, tinted in the owner's way colour.
  engine::ParticleSystem* debris = b.DebrisEffect();
  // Stopped first, so that playing afterwards can only come from the next hit. That hit names no
  // attacker, so the house at 0 has nobody to pass to and keeps its owner.
  debris->Stop(true);
  b.Damage(1, nullptr);
  EXPECT_EQ(b.Level(), 0);
  EXPECT_EQ(b.Owner(), d.ai);
  EXPECT_TRUE(debris->IsPlaying());
  const engine::Vec4 way = d.ai->PlayerMaterialsData()->wayColor;
  // Only red, green and blue come from the way colour; the expected alpha is fixed at 1.
  EXPECT_EQ(debris->GetMaterial().GetMainColor(), engine::Color(way.x, way.y, way.z, 1.0f));
}

// The house starts at level 0, so a single hit of 1 by a named side captures it. The object itself
// stays and only changes owner, which is why b remains usable after the AI side's list is empty.
TEST(BuildingDamage, CaptureRepaintsMovesAndEndsTheMatch) {
  Duel d({harness::House({0, 0, 6}, 0, 30)});
  auto& b = static_cast<game::House&>(d.AiBuilding());
  d.w.Scene().RunFrame(1.0f / 60);  // the house's subscriptions and colliders are live
  // A bare object with the component is enough here: the way is only an entry in the map, there to
  // show that a capture clears it.
  auto* other = d.w.Scene().CreateObject("Other", d.w.levelTF);
  auto* way = other->AddComponent<game::WayStandard>();
  b.AddWay(*d.human->OwnBuildings()[0].Get(), *way);
  ASSERT_EQ(b.GetWayMap().size(), 1u);

  b.Damage(1, d.human);
  EXPECT_EQ(b.Owner(), d.human);
  EXPECT_EQ(b.Level(), 0);
  EXPECT_TRUE(b.GetWayMap().empty());
  EXPECT_TRUE(d.ai->OwnBuildings().empty());
  // A captured building is appended, so the human's first house keeps index 0 and is still found
  // there below.
  EXPECT_EQ(d.human->OwnBuildings().back().Get(), &b);
  EXPECT_EQ(b.PlayerMaterialsData(), d.human->PlayerMaterialsData());
  EXPECT_EQ(b.ArtMeshRenderer()->SharedMaterial(),
            d.w.Game().ResSvc->LoadMaterial(d.human->PlayerMaterialsData()->defaultHouse, true));
  // Every building that counts is the human's now: the match is won.
  EXPECT_TRUE(d.w.level->IsEnd());

  // After the end nothing grows, but hits still land.
  game::Building& humanHouse = *d.human->OwnBuildings()[0].Get();
  humanHouse.AddLevel();
  EXPECT_EQ(humanHouse.Level(), 10);
  humanHouse.Damage(2, nullptr);
  EXPECT_EQ(humanHouse.Level(), 8);
}

// The reverse of the capture above: the human's only house stands at 0 and falls to one hit, which
// ends the match as a loss just as it ends on a win.
TEST(BuildingDamage, LosingTheLastBuildingEndsTheMatch) {
  Duel d({harness::House({0, 0, 6}, 10, 30)}, {harness::House({0, 0, -6}, 0, 30)});
  game::Building& mine = *d.human->OwnBuildings()[0].Get();
  mine.Damage(1, d.ai);
  EXPECT_EQ(mine.Owner(), d.ai);
  EXPECT_TRUE(d.human->OwnBuildings().empty());
  EXPECT_TRUE(d.w.level->IsEnd());
}

TEST(BuildingWays, MapRefusesDuplicatesAndKeepsWaysWhenTheLimitFalls) {
  Duel d({harness::House({0, 0, 6}, 30, 50), harness::House({3, 0, 6}, 1, 50), harness::House({-3, 0, 6}, 1, 50)},
         {harness::House({0, 0, -6}, 1, 30)}, {harness::Tower({6, 0, 6}, 5, 20)});
  game::Building& b = d.AiBuilding(0);
  game::Building& k1 = d.AiBuilding(1);
  game::Building& k2 = d.AiBuilding(2);
  game::Building& k3 = *d.human->OwnBuildings()[0].Get();
  // Makes ways by hand instead of laying them through the game, so the map is tested on its own,
  // without way templates or line checks.
  auto make = [&] { return d.w.Scene().CreateObject("Way", d.w.levelTF)->AddComponent<game::WayStandard>(); };
  game::WayStandard* w1 = make();
  game::WayStandard* w2 = make();
  game::WayStandard* w3 = make();

  EXPECT_EQ(b.RemainWayNum(), 3);
  b.AddWay(k1, *w1);
  b.AddWay(k1, *w2);  // duplicate key: refused
  b.AddWay(b, *w2);   // never itself
  EXPECT_EQ(b.GetWayMap().size(), 1u);
  EXPECT_EQ(b.GetWay(k1), w1);
  EXPECT_EQ(b.GetWay(k2), nullptr);
  b.AddWay(k2, *w2);
  b.AddWay(k3, *w3);
  EXPECT_EQ(b.RemainWayNum(), 0);

  b.Damage(25, nullptr);  // 30 -> 5: stage 3 -> 1
  EXPECT_EQ(b.GetStage(), 1);
  EXPECT_EQ(b.GetWayMap().size(), 3u);
  // What remains is the way number minus the ways laid: 1 - 3 = -2. Falling a stage removes no
  // way, so callers must expect a negative number and not only zero.
  EXPECT_EQ(b.RemainWayNum(), -2);

  b.RemoveWay(k2);
  b.RemoveWay(k2);  // missing key: nothing
  // The middle entry went, and the others keep the order in which they were added.
  ASSERT_EQ(b.GetWayMap().size(), 2u);
  EXPECT_EQ(b.GetWayMap()[0].first.Get(), &k1);
  EXPECT_EQ(b.GetWayMap()[1].first.Get(), &k3);

  b.RemoveWay(k3);
  // Starts at 9 so that the zero vector at the end is proven to be written by the call. With a
  // single way left the random pick has one possible answer, which makes the loop repeatable.
  engine::Vec3 target(9);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(b.GetRandomWayTarget(target));
    EXPECT_EQ(target, k1.WayPos());
  }
  b.RemoveWay(k1);
  // Without ways the call returns false and still overwrites the target, with zero; a caller must
  // test the result before using the position.
  EXPECT_FALSE(b.GetRandomWayTarget(target));
  EXPECT_EQ(target, engine::Vec3(0));

  game::Building& tower = d.AiBuilding(3);
  EXPECT_EQ(tower.GetWayNum(), 0);
  EXPECT_LE(tower.RemainWayNum(), 0);
  EXPECT_FALSE(tower.IsBlock(k3));
}

// A way laid or removed refreshes the label's used-way dots and nothing else: a full building with
// ways coming and going keeps its caption at rest, while a hit still pops it.
TEST(BuildingWays, LayingOrRemovingAWayTouchesOnlyTheUsedDotsOfTheLabel) {
  // Level 30 of 30 gives both things needed: the caption "Max" and stage 3, which allows three
  // ways.
  Duel d({harness::House({0, 0, 6}, 30, 30), harness::House({3, 0, 6}, 1, 50)});
  game::Building& full = d.AiBuilding(0);
  game::Building& other = d.AiBuilding(1);
  d.w.level->StartPlay();
  d.w.Headless().Frames(40);  // the start's pop is over
  game::HouseUI* label = d.w.Game().WindMgr->GetWind<game::DynamicWind>()->LabelOf(full);
  ASSERT_TRUE(label);
  engine::Transform& caption = label->txtLevel->GetTransform();
  auto* tweens = d.w.Scene().GetSystem<engine::TweenRunner>();
  ASSERT_EQ(label->txtLevel->GetText(), "Max");
  ASSERT_EQ(tweens->CountOf(caption), 0);
  // Read anew at each call. With one way used out of three it is the last dot that fades, so dots
  // are used up from the end.
  const auto lastDotAlpha = [&] {
    return label->WayDots->Children().back()->GetSceneObject().GetComponent<engine::Image>()->GetColor().w;
  };
  d.w.LayWay(full, other);
  EXPECT_FLOAT_EQ(lastDotAlpha(), game::HouseUI::kUsedDotAlpha);
  EXPECT_EQ(tweens->CountOf(caption), 0) << "laying a way popped the caption";
  full.RemoveWay(other);
  EXPECT_FLOAT_EQ(lastDotAlpha(), 1.0f);
  EXPECT_EQ(tweens->CountOf(caption), 0) << "removing a way popped the caption";
  EXPECT_EQ(caption.LocalScale(), engine::Vec3(1));
  full.Damage(1, nullptr);
  EXPECT_EQ(tweens->CountOf(caption), 1) << "a hit refreshes the whole label, pop included";
}

TEST(BuildingWays, NoWayTemplateNoNewWay) {
  Duel d({harness::House({0, 0, 6}, 10, 30)});
  // The shipped records all name a way template: a side built from a copy without one.
  const auto shipped = d.w.levelSys->BuildingSetting;
  // The settings are shared, so a copy is changed and the shipped object stays as it was. The copy
  // must be in place before AddSide, because the new side's buildings take their configuration
  // from it.
  auto settings = std::make_shared<game::BuildingSettings>(*shipped);
  for (auto& c : settings->buildingConfigs) c.wayTemplate = nullptr;
  d.w.levelSys->BuildingSetting = settings;
  auto* side = d.w.AddSide(harness::Driver::Idle, harness::Side(1, 3, {harness::House({4, 0, 6}, 10, 30)}));
  ASSERT_TRUE(side);
  game::Building& b = *side->OwnBuildings().at(0).Get();
  engine::LogCapture log;
  b.CreateWay();
  EXPECT_TRUE(log.Contains("wayTemplate"));
  EXPECT_EQ(b.NewWay(), nullptr);
  // Must tolerate that no new way exists, as is the case after the failed CreateWay.
  b.DestroyWay();  // nothing to destroy
  EXPECT_EQ(b.NewWay(), nullptr);
}

// Two houses on the z axis, 12 apart; what stands between them decides.
class IsBlockTest : public testing::Test {
 protected:
  Duel d{{harness::House({0, 0, 6}, 10, 30)}};
  game::Building& A() { return *d.human->OwnBuildings()[0].Get(); }
  game::Building& B() { return d.AiBuilding(); }
  // Call after placing things and before IsBlock. The frame brings new objects' colliders to life,
  // then the sync hands the physics world their current positions; without it the query could miss
  // what was just moved.
  void Settle() {
    d.w.Scene().RunFrame(1.0f / 60);
    d.w.Physics().SyncTransforms();
  }
  // Moves the parts under the template's first child to the given spot, 0.01 apart along z, and
  // shows those flagged. The flags are indexed by part, so there must be at least one per part:
  // {false, false, true} shows only the third, at z + 0.02.
  engine::SceneObject* PlaceObstacle(std::vector<bool> shown, engine::Vec3 at) {
    auto tpl = d.w.Game().ResSvc->LoadTemplate(game::PathDefine::Obstacle, true);
    engine::InstantiateParams params;
    params.parent = d.w.levelTF;
    engine::SceneObject* o = tpl->Instantiate(d.w.Scene(), params);
    engine::Transform& parts = *o->GetTransform().GetChild(0);
    for (size_t i = 0; i < parts.ChildCount(); ++i) {
      parts.GetChild(i)->SetPosition(at + engine::Vec3(0, 0, static_cast<float>(i) * 0.01f));
      parts.GetChild(i)->GetSceneObject().SetActive(shown[i]);
    }
    return o;
  }
};

// The line starts and ends inside the two buildings' own colliders, which must not count as
// blocking, whichever end asks.
TEST_F(IsBlockTest, OnlyTheTwoBuildingsOnTheLine) {
  Settle();
  EXPECT_FALSE(A().IsBlock(B()));
  EXPECT_FALSE(B().IsBlock(A()));
}

TEST_F(IsBlockTest, ThirdBuildingOnTheLine) {
  d.w.AddSide(harness::Driver::Idle, harness::Side(2, 4, {harness::House({0, 0, 0}, 1, 30)}));
  Settle();
  EXPECT_TRUE(A().IsBlock(B()));
}

TEST_F(IsBlockTest, ObstacleOrWaterOnTheLine) {
  engine::SceneObject* rock = PlaceObstacle({true, false, false}, {0, 0, 0});
  Settle();
  EXPECT_TRUE(A().IsBlock(B()));
  // The rock is switched off so that the second result is owed to the pond alone.
  rock->SetActive(false);
  PlaceObstacle({false, false, true}, {0, 0, 0});  // the pond, on "Water"
  Settle();
  EXPECT_TRUE(A().IsBlock(B()));
}

// The line runs along x = 0, so even with all parts shown nothing at x = 5 reaches it.
TEST_F(IsBlockTest, ObstacleBesideTheLine) {
  PlaceObstacle({true, true, true}, {5, 0, 0});
  Settle();
  EXPECT_FALSE(A().IsBlock(B()));
}

TEST(HouseInit, RefusesAnotherKindOfRecord) {
  harness::World w;
  auto houseTpl = w.Game().ResSvc->LoadTemplate(game::PathDefine::House, true);
  auto towerTpl = w.Game().ResSvc->LoadTemplate(game::PathDefine::Tower, true);
  ASSERT_TRUE(houseTpl && towerTpl);
  auto* house = houseTpl->Instantiate(w.Scene())->GetComponent<game::House>();
  auto* tower = towerTpl->Instantiate(w.Scene())->GetComponent<game::Tower>();
  // Captures from here on, after the templates are loaded, so the final count of two lines covers
  // just the two Init calls.
  engine::LogCapture log;
  // The type argument fits the house and only the record is of the wrong kind, so it is the record
  // that is checked. Init stops before setting anything: stage 0 and no configuration.
  house->Init(harness::Tower({0, 0, 0}, 5, 20), game::BuildingsType::House);
  EXPECT_TRUE(log.Contains("请传入正确的HouseData"));
  EXPECT_EQ(house->GetStage(), 0);
  EXPECT_EQ(house->GetBuildingConfig(), nullptr);
  tower->Init(harness::House({0, 0, 0}, 5, 20), game::BuildingsType::Tower);
  EXPECT_TRUE(log.Contains("请传入正确的TowerData"));
  EXPECT_EQ(tower->GetStage(), 0);
  EXPECT_EQ(log.Lines().size(), 2u);
}

// Level 15 is stage 2, and meshes are indexed by stage minus one, hence arts[1].
TEST(HouseLooks, StageMeshAndOwnerMaterials) {
  Duel d({harness::House({0, 0, 6}, 15, 50, 1)});
  auto& house = static_cast<game::House&>(d.AiBuilding());
  const auto& arts = house.GetBuildingConfig()->arts;
  EXPECT_EQ(house.ArtMeshRenderer()->GetMesh(), d.w.Game().ResSvc->LoadMesh(arts[1], true));
  // Two failed loads would also compare equal above; this makes sure there is a mesh at all.
  ASSERT_TRUE(house.ArtMeshRenderer()->GetMesh());
  EXPECT_EQ(house.ArtMeshRenderer()->SharedMaterial(),
            d.w.Game().ResSvc->LoadMaterial(d.ai->PlayerMaterialsData()->defaultHouse, true));
  ASSERT_TRUE(house.WarriorMat());
  EXPECT_EQ(house.WarriorType(), game::WarriorType::Default);
  ASSERT_TRUE(house.GetWarriorParamsConfig());
  ASSERT_TRUE(house.GetWarriorSkinData());
  EXPECT_EQ(house.GetWarriorSkinData()->warriorSkinType, game::WarriorType::Default);
  EXPECT_EQ(house.WayPos(), house.GetTransform().Find("WayPosition")->Position());
  EXPECT_EQ(house.SpawnPos(), house.GetTransform().Find("SpawnPosition")->Position());
}

// At stage 2 two of the three pips and the second set of parts show, while the window, which
// belongs to stage 1, is hidden.
TEST(HouseLooks, AttackHouseShowsItsStageParts) {
  Duel d({harness::House({0, 0, 6}, 12, 50, 2)});
  auto* house = dynamic_cast<game::AttackHouse*>(&d.AiBuilding());
  ASSERT_TRUE(house);
  ASSERT_EQ(house->Pips.size(), 3u);
  auto shown = [](const engine::Ref<engine::MeshRenderer>& r) { return r->GetSceneObject().ActiveSelf(); };
  EXPECT_TRUE(shown(house->Pips[0]));
  EXPECT_TRUE(shown(house->Pips[1]));
  EXPECT_FALSE(shown(house->Pips[2]));
  EXPECT_FALSE(shown(house->window));
  for (const auto& r : house->SecondArts) EXPECT_TRUE(shown(r));
  for (const auto& r : house->ThirdArts) EXPECT_FALSE(shown(r));

  // The window, the third pip and the third set are hidden at this stage and are checked for the
  // owner's material all the same, so a later stage can reveal them already painted.
  const auto attack = d.w.Game().ResSvc->LoadMaterial(d.ai->PlayerMaterialsData()->attackHouse, true);
  ASSERT_TRUE(attack);
  EXPECT_EQ(house->Art->SharedMaterial(), attack);
  EXPECT_EQ(house->window->SharedMaterial(), attack);
  EXPECT_EQ(house->Pips[2]->SharedMaterial(), attack);
  EXPECT_EQ(house->ThirdArts[0]->SharedMaterial(), attack);

  house->AddLevel();  // the match has not started: growth is the caller's business, AddLevel still works
  house->Damage(11, nullptr);  // 13 -> 2: stage 1
  EXPECT_TRUE(shown(house->Pips[0]));
  EXPECT_FALSE(shown(house->Pips[1]));
  EXPECT_TRUE(shown(house->window));
  for (const auto& r : house->SecondArts) EXPECT_FALSE(shown(r));
}

// The radius volume starts at scale 2 and gains 1.26 a stage: 2 + 1.26 = 3.26, then 4.52. It is
// scaled equally on all axes. A tower allows no ways at any of the three stages.
TEST(TowerLooks, RadiusWaysAndMaterial) {
  struct Case {
    int level, stage;
    float scale;
  };
  for (const Case c : {Case{5, 1, 2.0f}, Case{15, 2, 3.26f}, Case{35, 3, 4.52f}}) {
    // The AI side has no houses here, so its building 0 is the tower.
    Duel d({}, {harness::House({0, 0, -6}, 10, 30)}, {harness::Tower({0, 0, 6}, c.level, 50)});
    auto* tower = dynamic_cast<game::Tower*>(&d.AiBuilding());
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower->GetStage(), c.stage);
    EXPECT_EQ(tower->GetWayNum(), 0);
    const engine::Vec3 scale = tower->TowerRadiusTf()->LocalScale();
    EXPECT_NEAR(scale.x, c.scale, 1e-5);
    EXPECT_NEAR(scale.y, c.scale, 1e-5);
    EXPECT_NEAR(scale.z, c.scale, 1e-5);
    EXPECT_EQ(tower->ArtMeshRenderer()->GetMesh(),
              d.w.Game().ResSvc->LoadMesh(tower->GetBuildingConfig()->arts[static_cast<size_t>(c.stage - 1)], true));
    EXPECT_EQ(tower->ArtMeshRenderer()->SharedMaterial(),
              d.w.Game().ResSvc->LoadMaterial(d.ai->PlayerMaterialsData()->towerHouse, true));
    EXPECT_EQ(tower->BulletPos(), tower->GetTransform().Find("TowerHouse/BulletPosition")->Position());
  }
}

// The effect marks the player's own buildings: StartPlay switches it on for the human house and
// leaves the AI house's off.
TEST(BuildingStart, HumanBuildingsShowTheStartEffect) {
  Duel d({harness::House({0, 0, 6}, 10, 30)});
  game::Building& mine = *d.human->OwnBuildings()[0].Get();
  game::Building& theirs = d.AiBuilding();
  EXPECT_FALSE(mine.OnGameStartEffect()->ActiveSelf());
  d.w.level->StartPlay();
  EXPECT_TRUE(mine.OnGameStartEffect()->ActiveSelf());
  EXPECT_FALSE(theirs.OnGameStartEffect()->ActiveSelf());
  EXPECT_TRUE(static_cast<game::House&>(mine).IsStart());
}

}  // namespace
