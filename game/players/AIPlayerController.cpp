#include "game/players/AIPlayerController.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "game/players/SharedVariables.h"

namespace game {

void AIPlayerController::Init(const CharacterData& characterData) {
  PlayerController::Init(characterData);
  behaviorTree = GetSceneObject().GetComponent<engine::BehaviorTree>();
  engine::BehaviorTree* tree = behaviorTree.Get();
  if (!tree) {
    engine::Log::Error("AIPlayerController: \"" + GetSceneObject().Name() + "\" has no BehaviorTree");
    return;
  }
  // Only an AI element carries the tree's timing; any other entry leaves the authored values.
  if (const auto* ai = dynamic_cast<const AIData*>(&characterData)) {
    tree->SetVariable("AttackDelay", ai->AD);
    tree->SetVariable("MinRD", ai->MinRD);
    tree->SetVariable("MaxRD", ai->MaxRD);
  }
  tree->SetVariable("Owner", SharedPlayController(this));
  tree->SetEnabled(false);
}

void AIPlayerController::StartPlay() {
  if (engine::BehaviorTree* tree = behaviorTree.Get()) tree->SetEnabled(true);
}

}  // namespace game
