#pragma once
#include "game/shell/SystemBase.h"

namespace game {

// Fits the camera to the screen at start-up and enters the game: the start window in front of the
// saved level.
class StartSys : public SystemBase {
 public:
  // Scales the main camera's field of view by the screen's height-to-width ratio against 1920 x 1080.
  void InitSys() override;
  // Opens the start window without its animation, then loads the saved level.
  void EnterGame();
};

}  // namespace game
