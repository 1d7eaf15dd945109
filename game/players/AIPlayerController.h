#pragma once
#include "engine/bt/BehaviorTree.h"
#include "game/players/PlayerController.h"

namespace game {

// A computer player: its decisions come from the behaviour tree on its own scene object, which
// stays disabled until play begins.
class AIPlayerController : public PlayerController {
 public:
  static void Reflect(engine::FieldList<AIPlayerController>& f) { f.Inherit<PlayerController>(); }

  void Init(const CharacterData& characterData) override;
  void StartPlay() override;

  engine::Ref<engine::BehaviorTree> behaviorTree;
};

}  // namespace game
