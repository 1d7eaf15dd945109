#pragma once
#include <cstddef>

#include "apps/game/WindowOptions.h"

namespace engine {
class Scene;
}

namespace game {
struct GameContext;
}

namespace wbapp {

// The load scenario of the window: --lay-ways lays every house's ways to its side's towers once play
// starts; --until-warriors ends the run 60 frames after N warriors first walk (and fails when --frames
// ends before); --max-draw-calls fails when a frame takes more than N draw calls (3D and UI).
class LoadDriver {
 public:
  explicit LoadDriver(const WindowOptions& options) : options(options) {}

  // Before the frame runs.
  void BeforeFrame(const game::GameContext& game);
  // Whether frames must count their walking warriors.
  bool Counts() const { return options.stats || options.untilWarriors > 0; }
  // After the frame: the warriors walking and its draw calls (3D and UI).
  void AfterFrame(long frame, size_t walking, int draws3d, int drawsUi);
  // The warrior target was reached 60 frames ago.
  bool Done(long frame) const { return targetFrame >= 0 && frame >= targetFrame + 60; }
  // Reports the figures asked for; false when a target was missed or a limit broken.
  bool Finish() const;

 private:
  const WindowOptions& options;
  bool waysLaid = false;
  long targetFrame = -1;  // when --until-warriors was first reached
  size_t mostWarriors = 0;
  int mostDrawCalls = 0;
  long drawLimitBroken = 0;
};

}  // namespace wbapp
