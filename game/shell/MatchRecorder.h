#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Camera;
struct PointerState;
}  // namespace engine

namespace game {

// Writes a match as the play-script lines the command-line tool replays: the seed first
// ({"seed":K}), then the frame time whenever it changes ({"t":T,"frameTime":D}: every frame from T on
// lasts D seconds) and the pointer as each frame saw it, as ground points ({"t":T,"press":[x,z]},
// {"t":T,"drag":[x,z]}, {"t":T,"release":true}). Times are match seconds from the start press. The
// windowed game, the browser build and the tool share it, so a player's match becomes a file anyone
// can replay.
class MatchRecorder {
 public:
  static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

  explicit MatchRecorder(uint64_t seed);

  // After each frame of the match, from the first after the start press: how long it lasted and the
  // pointer it read; the main camera turns screen points into ground points.
  void Frame(float frameTime, const engine::PointerState& pointer, const engine::Camera* camera);
  // Match time at the start of the next frame, added up as the replay adds it up.
  double Now() const;
  const std::string& Text() const { return text; }
  // Replaces the file atomically; false with the reason logged.
  bool Save(const std::string& file) const;

 private:
  void Line(double now, const char* action, const std::string& value);

  std::string text;
  float frameTime = 0;  // 0: kDefaultFrameTime, not written
  double since = 0;     // match time at the last frame-time change
  long framesSince = 0;
  bool held = false;
  engine::Vec2 lastGround{0, 0};
};

}  // namespace game
