/*
 * Carries out the choice left in the tree's variables: each start reads both buildings and creates
 * the way at once, while OnUpdate reports success even if no way was laid.
 */
#include "game/players/Attack.h"

#include "engine/core/Log.h"
#include "game/buildings/Building.h"
#include "game/players/SharedVariables.h"

namespace game {
namespace {

Building* ReadBuilding(const engine::BehaviorTree& tree, const char* name) {
  const engine::Variable* variable = tree.FindVariable(name);
  const SharedBuilding* value = variable ? variable->Get<SharedBuilding>() : nullptr;
  // An undeclared variable and an empty reference both end as null, so OnStart needs just one
  // test.
  return value ? value->Get() : nullptr;
}

}  // namespace

void Attack::OnStart() {
  engine::BehaviorTree* tree = behaviorTree.Get();
  if (!tree) return;
  Building* attacker = ReadBuilding(*tree, "Attacker");
  Building* target = ReadBuilding(*tree, "AttackTarget");
  const char* fault = nullptr;
  if (!attacker || !target) {
    fault = "\"Attacker\" or \"AttackTarget\" holds no building (no successful FindAttackTarget before it)";
  } else {
    attacker->CreateWay(*target);
  }
  if (fault && !reported) {
    reported = true;
    engine::Log::Error(tree->Describe() + ": Attack: " + fault + "; no way laid");
  }
}

}  // namespace game
