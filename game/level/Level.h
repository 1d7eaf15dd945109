#pragma once
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/shell/MatchState.h"

namespace game {

class Building;
class PlayerController;

// The running match: which buildings and sides make up the level, the start of play, the progress
// bar, and the outcome (won when every building that counts is the human's, lost when the human owns
// none).
class Level : public MatchState {
 public:
  static void Reflect(engine::FieldList<Level>& f);

  // The level root: parent of everything a level consists of.
  engine::Ref<engine::Transform> LevelTF;

  const std::vector<engine::Ref<Building>>& buildings() const override { return buildingList; }
  const std::vector<engine::Ref<PlayerController>>& playerControllers() const { return controllerList; }
  bool IsEnd() const override { return isEnd; }

  // Collects the active buildings and controllers under this object in scene order.
  void Init();
  // Forgets the level and requests the destruction of everything under the level root.
  void Clear();
  // Progress bar, in-level window, then every side's start, then every building's.
  void StartPlay();
  // The win test, then the loss test.
  void CheckWinFail() override;
  // Shares of the coloured sides' levels in the order Blue, Green, Red, Yellow.
  void SetProgress(bool doShow) override;
  // The shares SetProgress shows; all 0 when the coloured sides hold no level at all.
  std::vector<float> ProgressShares() const;

 private:
  void Win();
  void Fail();

  std::vector<engine::Ref<Building>> buildingList;
  std::vector<engine::Ref<PlayerController>> controllerList;
  bool isEnd = false;
};

}  // namespace game
