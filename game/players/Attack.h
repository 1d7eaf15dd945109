#pragma once
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Task.h"
#include "engine/core/Ref.h"

namespace game {

// Lays a way from the tree's "Attacker" to its "AttackTarget" (or contests the target's way back),
// as chosen by the FindAttackTarget that ran just before it.
class Attack : public engine::ActionTask {
 public:
  void OnAwake() override { behaviorTree = &Tree(); }
  void OnStart() override;
  engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Success; }

  engine::Ref<engine::BehaviorTree> behaviorTree;

 private:
  bool reported = false;
};

}  // namespace game
