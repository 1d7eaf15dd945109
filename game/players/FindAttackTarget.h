#pragma once
#include <vector>

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Task.h"
#include "engine/core/Ref.h"

namespace game {

class Building;
class MatchState;
class PlayerController;

// The computer player's choice: the weakest foreign building some own building can reach, and for it
// the first own building (in ownership order) that is unobstructed, has a free way slot and no way
// to it yet. Writes "Attacker" and "AttackTarget" on success; fails, leaving them, when no pair fits.
class FindAttackTarget : public engine::ConditionalTask {
 public:
  // Captures the match's lists once the match has started (the level is collected by then).
  void OnAwake() override;
  // Rebuilds the candidates, weakest first, so that captures since the last decision count.
  void OnStart() override;
  engine::TaskStatus OnUpdate() override;

  // The match state's building list, the live object (empty once the level is gone).
  const std::vector<engine::Ref<Building>>& buildings() const;
  // The owner's OwnBuildings, the live object (empty once the owner is gone).
  const std::vector<engine::Ref<Building>>& ownBuildings() const;
  const std::vector<engine::Ref<Building>>& OtherBuildings() const { return otherBuildings; }

  // The lists are reached through their owners, so a level or controller destroyed under a running
  // tree reads as empty rather than dangling.
  engine::Ref<MatchState> level;
  std::vector<engine::Ref<Building>> otherBuildings;
  engine::Ref<engine::BehaviorTree> behaviorTree;
  engine::Ref<PlayerController> owner;
};

}  // namespace game
