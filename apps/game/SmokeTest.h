#pragma once
#include <string>

#include "engine/core/Math.h"

namespace engine {
class GlRenderer;
class RectTransform;
class SdlPlatform;
class Texture;
}  // namespace engine

namespace game {
struct GameContext;
}

namespace wbapp {

// The scripted input of the smoke test, frame by frame, and the checks of its last frame: level 1
// played with real SDL mouse events (start, a way from building 0 to building 2), a screenshot written
// and its pixels checked.
class SmokeTest {
 public:
  SmokeTest(engine::SdlPlatform& platform, const game::GameContext& game, std::string file)
      : platform(platform), game(game), file(std::move(file)) {}

  // Before the frame runs: queues this frame's window-system events.
  void BeforeFrame(long frame);
  bool Done(long frame) const { return failed || frame >= kShot; }
  bool ShotFrame(long frame) const { return frame == kShot; }
  // On the last frame, before it is shown.
  void Check(const engine::GlRenderer& renderer);
  // A smoke test that never reached its check (the window closed first) has not passed.
  int Status() const { return failed || !checked ? 1 : 0; }

 private:
  static constexpr long kPressStart = 30, kWayStart = 70, kDragFrames = 20, kShot = kWayStart + kDragFrames + 180;

  void CheckProgressRow(const engine::Texture& image, const engine::RectTransform& track);
  void Fail(const std::string& why);
  void Report(const char* what, int found, int needed);

  engine::SdlPlatform& platform;
  const game::GameContext& game;
  std::string file;
  engine::Vec2 from{0, 0}, to{0, 0}, last{0, 0};
  bool failed = false;
  bool checked = false;
};

}  // namespace wbapp
