/*
 * Prepares a behaviour tree to act for a computer player and starts it when play begins. Init
 * finds the tree on the controller's own scene object, disables it, checks its variables against a
 * table and hands over timing and owner. A failure on the way sets idle, which turns StartPlay
 * into a no-op.
 */
#include "game/players/AIPlayerController.h"

#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/players/SharedVariables.h"

namespace game {
namespace {

struct Required {
  const char* name;
  const char* type;
  bool (*holds)(const engine::VariableType&);
};
template <class T>
bool Holds(const engine::VariableType& t) {
  return t.Holds<T>();
}
// The type text serves only the messages; holds makes the actual test. FindAttackTarget reads
// "Owner" and writes "Attacker" and "AttackTarget", which Attack then reads, so a name changed
// here must change in those tasks too.
constexpr Required kRequired[] = {
    {"AttackDelay", "Float", &Holds<float>},
    {"MinRD", "Float", &Holds<float>},
    {"MaxRD", "Float", &Holds<float>},
    {"Owner", kSharedPlayControllerType, &Holds<SharedPlayController>},
    {"Attacker", kSharedBuildingType, &Holds<SharedBuilding>},
    {"AttackTarget", kSharedBuildingType, &Holds<SharedBuilding>},
};

}  // namespace

bool AIPlayerController::CheckVariables(const engine::BehaviorTree& tree) const {
  bool ok = true;
  const std::string where = tree.Asset()->Path() + ": variables: \"";
  const std::string consequence = "; the computer player on '" + GetSceneObject().Name() + "' stays idle";
  for (const Required& r : kRequired) {
    const engine::Variable* variable = tree.FindVariable(r.name);
    if (!variable) {
      engine::Log::Error(where + r.name + "\": not declared (expected " + r.type + ")" + consequence);
      ok = false;
    } else if (!r.holds(variable->Type())) {
      engine::Log::Error(where + r.name + "\": declared as " + variable->Type().Name() + ", expected " + r.type +
                         consequence);
      ok = false;
    }
  }
  return ok;
}

void AIPlayerController::Init(const CharacterData& characterData) {
  PlayerController::Init(characterData);
  behaviorTree = GetSceneObject().GetComponent<engine::BehaviorTree>();
  engine::BehaviorTree* tree = behaviorTree.Get();
  if (!tree) {
    engine::Log::Error("AIPlayerController: \"" + GetSceneObject().Name() + "\" has no BehaviorTree");
    idle = true;
    return;
  }
  // Disabled before the checks, so that every early return below leaves the tree stopped.
  tree->SetEnabled(false);
  if (!tree->HasTree()) {
    // A tree that failed to load was reported by the runtime, naming its file and key.
    if (!tree->Asset())
      engine::Log::Error("AIPlayerController: the BehaviorTree on '" + GetSceneObject().Name() +
                         "' names no \"tree\"; the computer player stays idle");
    idle = true;
    return;
  }
  if (!CheckVariables(*tree)) {
    idle = true;
    return;
  }
  // Only an AI element carries the tree's timing; any other entry leaves the authored values.
  if (const auto* ai = dynamic_cast<const AIData*>(&characterData)) {
    // CheckVariables has already confirmed that these three exist and hold floats.
    tree->SetVariable("AttackDelay", ai->AD);
    tree->SetVariable("MinRD", ai->MinRD);
    tree->SetVariable("MaxRD", ai->MaxRD);
  }
  // Has to be set before the tree's tasks awake, since FindAttackTarget copies "Owner" once in
  // OnAwake and does not look again.
  tree->SetVariable("Owner", SharedPlayController(this));
}

void AIPlayerController::StartPlay() {
  if (idle) return;
  if (engine::BehaviorTree* tree = behaviorTree.Get()) tree->SetEnabled(true);
}

void AIPlayerController::Reflect(engine::FieldList<AIPlayerController>& f) { f.Inherit<PlayerController>(); }

}  // namespace game
