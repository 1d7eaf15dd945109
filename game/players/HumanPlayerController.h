#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Ref.h"
#include "game/players/PlayerController.h"

namespace engine {
class Transform;
}

namespace game {

// The human side: turns the primary pointer into way gestures (press an own building, drag, release)
// and swipes (the eraser wave over the ground). Runs in the late frame tick, after the ways' ticks.
class HumanPlayerController : public PlayerController {
 public:
  static void Reflect(engine::FieldList<HumanPlayerController>& f);

  void Init(const CharacterData& characterData) override;
  void StartPlay() override { isStart = true; }
  void LateUpdate() override;

  engine::Ref<Building> StartBuilding;
  engine::Ref<engine::Transform> waveTF;
  bool isShowWave = false;
  bool isStart = false;

 protected:
  void InitBuildings(const CharacterData& characterData) override { PlayerController::InitBuildings(characterData); }

 private:
  void ShowWave(bool shown);
};

}  // namespace game
