#pragma once
#include "engine/bt/BehaviorTree.h"
#include "game/players/PlayerController.h"

namespace game {

// A computer player: its decisions come from the behaviour tree on its own scene object, which
// stays disabled until play begins.
class AIPlayerController : public PlayerController {
 public:
  static void Reflect(engine::FieldList<AIPlayerController>& f);

  void Init(const CharacterData& characterData) override;
  void StartPlay() override;

  // Whether the tree could not be used (missing, not loaded, or without the six variables the game
  // hands over): this computer player then stays idle for the match.
  bool IsIdle() const { return idle; }

  engine::Ref<engine::BehaviorTree> behaviorTree;

 private:
  // Logs every missing or mistyped variable once, naming the tree's file and the variable.
  bool CheckVariables(const engine::BehaviorTree& tree) const;

  bool idle = false;
};

}  // namespace game
