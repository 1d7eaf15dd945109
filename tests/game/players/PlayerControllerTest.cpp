/*
 * Builds one harness world per test and adds sides to it, then checks what a player controller
 * makes of its description. The building tests read the controller's own list and its level total,
 * first as built and then after captures and extreme blows, so list order matters throughout. The
 * remaining tests cover the two kinds of driver, which are set up when the side is added but stay
 * idle until StartPlay. Two small lookups supply the expected settings records, which are compared
 * by address.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/players/AIPlayerController.h"
#include "game/players/SharedVariables.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/SceneObject.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/HumanPlayerController.h"
#include "game/players/PlayerController.h"

namespace {


// Hands back a pointer into the settings' own list, so the loop must bind by reference: a pointer
// to a copy would dangle and could not equal the controller's. The first match wins, and a colour
// without an entry gives null.
const game::PlayerMaterialsData* FirstOfColour(const game::PlayerMaterialSettings& s, game::PlayersColors c) {
  for (const auto& r : s.playerMaterials)
    if (r.color == c) return &r;
  return nullptr;
}

// A wt of 0 accepts whatever warrior type comes first, which is how the towers are looked up; any
// other value must match the config's warrior type exactly.
const game::BuildingConfig* FirstConfig(const game::BuildingSettings& s, game::BuildingsType type, int wt) {
  for (const auto& c : s.buildingConfigs)
    if (c.buildingsType == type && (wt == 0 || static_cast<int>(c.warriorType) == wt)) return &c;
  return nullptr;
}

TEST(PlayerController, ColourKindAndBuildingsFromTheDescription) {
  harness::World w;
  // The first house is given a height of 7, which must come out as 0 below. The houses differ in
  // their last argument, 1 and 2, which selects both the config and whether a plain or an attack
  // house is built.
  game::CharacterData data = harness::Side(0, 2, {harness::House({4, 7, -2}, 3, 30, 1), harness::House({1, 0, 1}, 12, 30, 2)},
                                  {harness::Tower({-3, 0, 4}, 5, 20), harness::Tower({3, 0, 4}, 6, 20)});
  auto* human = w.AddSide<game::HumanPlayerController>(harness::Driver::Human, data);
  ASSERT_TRUE(human);

  EXPECT_EQ(human->PlayerMaterialsData(), FirstOfColour(*w.levelSys->PlayerMaterialSettings, game::PlayersColors::Red));
  EXPECT_EQ(human->PlayerType(), game::PlayerType::Player);

  const auto& own = human->OwnBuildings();
  // This has to stop the test on failure, because the lines below index up to own[3].
  ASSERT_EQ(own.size(), 4u);
  // Houses in "H" order, then towers in "T" order; "P"'s height is dropped.
  EXPECT_EQ(own[0]->GetTransform().Position(), engine::Vec3(4, 0, -2));
  EXPECT_EQ(own[1]->GetTransform().Position(), engine::Vec3(1, 0, 1));
  EXPECT_EQ(own[2]->GetTransform().Position(), engine::Vec3(-3, 0, 4));
  EXPECT_EQ(own[3]->GetTransform().Position(), engine::Vec3(3, 0, 4));
  // The second cast excludes the class expected of own[1], so an attack house that also passes as
  // a House would still fail here.
  EXPECT_TRUE(dynamic_cast<game::House*>(own[0].Get()) && !dynamic_cast<game::AttackHouse*>(own[0].Get()));
  EXPECT_TRUE(dynamic_cast<game::AttackHouse*>(own[1].Get()));
  EXPECT_TRUE(dynamic_cast<game::Tower*>(own[2].Get()));

  const auto& settings = *w.levelSys->BuildingSetting;
  EXPECT_EQ(own[0]->GetBuildingConfig(), FirstConfig(settings, game::BuildingsType::House, 1));
  EXPECT_EQ(own[1]->GetBuildingConfig(), FirstConfig(settings, game::BuildingsType::House, 2));
  EXPECT_EQ(own[2]->GetBuildingConfig(), FirstConfig(settings, game::BuildingsType::Tower, 0));
  for (const auto& b : own) {
    EXPECT_EQ(b->Owner(), human);
    EXPECT_EQ(b->GetTransform().Parent(), w.levelTF);
    EXPECT_TRUE(human->IsOwnBuilding(*b));
  }
  EXPECT_EQ(human->AllBuildingHP(), 3 + 12 + 5 + 6);
}

TEST(PlayerController, CaptureMovesTheBuildingToTheEndOfTheNewOwnersList) {
  harness::World w;
  auto* human = w.AddSide(harness::Driver::Human, harness::Side(0, 0, {harness::House({0, 0, -5}, 4, 30)}));
  auto* ai = w.AddSide(harness::Driver::Idle,
                             harness::Side(2, 4, {harness::House({-3, 0, 5}, 7, 30), harness::House({3, 0, 5}, 0, 30)}));
  ASSERT_TRUE(human && ai);
  // Both pointers are taken before any capture, because the list shifts afterwards: once the first
  // building leaves, the second one sits at index 0.
  game::Building* seven = ai->OwnBuildings()[0].Get();
  game::Building* empty = ai->OwnBuildings()[1].Get();
  EXPECT_EQ(ai->AllBuildingHP(), 7);

  // Both totals must follow the move: the old side drops from 7 to 0, since its remaining building
  // is at level 0, and the new side rises from 4 to 11.
  seven->ChangeOwner(*human);
  EXPECT_EQ(ai->AllBuildingHP(), 0);
  EXPECT_EQ(human->AllBuildingHP(), 4 + 7);
  ASSERT_EQ(ai->OwnBuildings().size(), 1u);
  EXPECT_EQ(ai->OwnBuildings()[0].Get(), empty);
  ASSERT_EQ(human->OwnBuildings().size(), 2u);
  EXPECT_EQ(human->OwnBuildings()[1].Get(), seven);
  EXPECT_FALSE(ai->IsOwnBuilding(*seven));

  empty->Damage(1, human);  // a warrior hit on an empty building captures it
  EXPECT_EQ(empty->Owner(), human);
  EXPECT_TRUE(ai->OwnBuildings().empty());
  // The human's list now reads in order of acquisition: its own house, the level 7 one, then this
  // one.
  EXPECT_EQ(human->OwnBuildings().back().Get(), empty);
  EXPECT_EQ(ai->AllBuildingHP(), 0);
}

// Levels at the edge of 32 bits (the reader bounds them far lower; play must not depend on it): the
// side's total, a raise and a blow saturate instead of wrapping.
TEST(PlayerController, LevelSumsAndStepsSaturateInsteadOfWrapping) {
  constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
  harness::World w;
  // Added in 32 bits, kTop and kTop - 1 would wrap to -3; the expected total stays at kTop.
  auto* side = w.AddSide(harness::Driver::Human,
                               harness::Side(0, 0, {harness::House({-3, 0, 0}, kTop, kTop), harness::House({3, 0, 0}, kTop - 1, kTop)}));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->AllBuildingHP(), kTop);
  game::Building& top = *side->OwnBuildings()[0].Get();
  top.AddLevel();
  EXPECT_EQ(top.HP(), kTop);
  // A negative blow works as a raise. Subtracting the lowest int from kTop does not fit in 32
  // bits, and neither does negating it first, so the level has to stay at the top.
  top.Damage(std::numeric_limits<int>::min(), nullptr);
  EXPECT_EQ(top.HP(), kTop);
  // The blow equals the level, so the result is exactly 0.
  top.Damage(kTop, nullptr);
  EXPECT_EQ(top.HP(), 0);
}

TEST(PlayerController, SideWithoutBuildings) {
  harness::World w;
  auto* neutral = w.AddSide(harness::Driver::Idle, harness::Side(2, 4, {}));
  ASSERT_TRUE(neutral);
  EXPECT_TRUE(neutral->OwnBuildings().empty());
  EXPECT_EQ(neutral->AllBuildingHP(), 0);
  EXPECT_EQ(neutral->PlayerType(), game::PlayerType::Neutral);
}

TEST(PlayerController, HumanFindsItsWaveAndStartsOnPlay) {
  harness::World w;
  auto* human = w.AddSide<game::HumanPlayerController>(harness::Driver::Human, harness::Side(0, 0, {}));
  ASSERT_TRUE(human);
  // Checked with ASSERT because the next lines dereference it. The wave object must already be
  // found although it is inactive.
  ASSERT_TRUE(human->waveTF);
  EXPECT_EQ(human->waveTF->GetSceneObject().Name(), "wave");
  EXPECT_FALSE(human->waveTF->GetSceneObject().ActiveSelf());
  EXPECT_FALSE(human->isStart);
  human->StartPlay();
  EXPECT_TRUE(human->isStart);
}

TEST(PlayerController, ComputerPlayerFillsItsTreeAndWaitsForPlay) {
  harness::World w;
  // A side without the harness shorthand: the fields are filled by hand so that each number can be
  // traced into the tree, for example AD = 6 arriving as the float 6.0 under "AttackDelay".
  game::AIData data;
  data.PT = 1;
  data.PC = 2;
  data.AD = 6;
  data.MinRD = 3;
  data.MaxRD = 5;
  data.H = {harness::House({0, 0, 5}, 10, 30)};
  auto* ai = w.AddSide<game::AIPlayerController>(harness::Driver::Computer, data);
  ASSERT_TRUE(ai);
  engine::BehaviorTree* tree = ai->behaviorTree.Get();
  ASSERT_TRUE(tree);
  // The controller's reference and the component on its scene object must be the same tree;
  // otherwise the variables would be checked on one tree while another one ran.
  EXPECT_EQ(tree, ai->GetSceneObject().GetComponent<engine::BehaviorTree>());
  EXPECT_EQ(tree->GetVariable<float>("AttackDelay"), 6.0f);
  EXPECT_EQ(tree->GetVariable<float>("MinRD"), 3.0f);
  EXPECT_EQ(tree->GetVariable<float>("MaxRD"), 5.0f);
  auto owner = tree->GetVariable<game::SharedPlayController>("Owner");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->Get(), ai);
  // The tree stays disabled after its variables are filled, so the computer cannot act before play
  // begins; StartPlay is what enables it.
  EXPECT_FALSE(tree->Enabled());
  EXPECT_EQ(ai->OwnBuildings().size(), 1u);

  ai->StartPlay();
  EXPECT_TRUE(tree->Enabled());
}

}  // namespace
