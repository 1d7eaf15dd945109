/*
 * Picks the next attacker and target for a computer player. OnAwake captures the match, the tree
 * and the owner, OnStart lists the foreign buildings by rising HP, and OnUpdate walks that list
 * and hands the first fitting pair to the tree as variables, where the Attack task finds it.
 */
#include "game/players/FindAttackTarget.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"
#include "game/players/SharedVariables.h"
#include "game/shell/GameContext.h"
#include "game/shell/LevelServices.h"
#include "game/shell/MatchState.h"

namespace game {
namespace {
// Lets both accessors return a reference even when the object that holds the real list is gone.
const std::vector<engine::Ref<Building>> kNoBuildings;
}

void FindAttackTarget::OnAwake() {
  level = GameContext::Of(Tree())->Levels->Match();
  behaviorTree = &Tree();
  // Without an "Owner" of the expected type the owner stays empty. Its building list is then empty
  // too, so OnUpdate finds no attacker and fails.
  const engine::Variable* variable = Tree().FindVariable("Owner");
  const SharedPlayController* value = variable ? variable->Get<SharedPlayController>() : nullptr;
  owner = value ? *value : SharedPlayController();
}

const std::vector<engine::Ref<Building>>& FindAttackTarget::buildings() const {
  const MatchState* l = level.Get();
  return l ? l->buildings() : kNoBuildings;
}

const std::vector<engine::Ref<Building>>& FindAttackTarget::ownBuildings() const {
  const PlayerController* o = owner.Get();
  return o ? o->OwnBuildings() : kNoBuildings;
}

void FindAttackTarget::OnStart() {
  otherBuildings.clear();
  const auto& own = ownBuildings();
  for (const auto& building : buildings()) {
    // Empty references are dropped here, which is what allows the sort below to dereference both
    // sides unchecked.
    if (!building) continue;
    if (std::find(own.begin(), own.end(), building) == own.end()) otherBuildings.push_back(building);
  }
  // Stable, so that equal levels keep the level's order and the choice stays reproducible.
  std::stable_sort(otherBuildings.begin(), otherBuildings.end(),
                   [](const engine::Ref<Building>& a, const engine::Ref<Building>& b) { return a->HP() < b->HP(); });
}

engine::TaskStatus FindAttackTarget::OnUpdate() {
  engine::BehaviorTree* tree = behaviorTree.Get();
  if (!tree) return engine::TaskStatus::Failure;
  const auto& own = ownBuildings();
  // Targets form the outer loop, so low HP outranks the order of the own buildings: with targets
  // of 5 and 8 HP, the 8 is tried only after every own building has been ruled out for the 5.
  for (const auto& targetRef : otherBuildings) {
    Building* target = targetRef.Get();
    if (!target) continue;
    for (const auto& candidateRef : own) {
      Building* candidate = candidateRef.Get();
      if (!candidate) continue;
      // The ray cast goes last: the three tests have no effects, so only their cost depends on the order.
      if (candidate->RemainWayNum() < 1) continue;
      if (candidate->GetWay(*target)) continue;
      if (candidate->IsBlock(*target)) continue;
      tree->SetVariable("Attacker", SharedBuilding(candidate));
      tree->SetVariable("AttackTarget", SharedBuilding(target));
      return engine::TaskStatus::Success;
    }
  }
  return engine::TaskStatus::Failure;
}

}  // namespace game
