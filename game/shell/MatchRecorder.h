#pragma once
#include <cstdint>
#include <optional>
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
// A recording from the game's first frame (the window's) holds what the replay needs to reach the same
// state: how the game began (the saved level, the screen) on the seed line, every frame from the first,
// the levels the game loaded by itself ({"t":T,"load":N} or "file"), the frames it ran paused, and at
// the end its outcome and
// state hash ({"t":T,"end":{"outcome":...,"stateHash":...}}), so that the replay can tell it agrees.
class MatchRecorder {
 public:
  static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

  struct Boot {
    int32_t savedLevel = 1;
    int screenWidth = 0, screenHeight = 0;
  };

  // From the start press.
  explicit MatchRecorder(uint64_t seed);
  // From the first frame of a game that began as boot says.
  MatchRecorder(uint64_t seed, const Boot& boot);

  // After each recorded frame: how long it lasted and the pointer it read; the main camera turns screen
  // points into ground points. Frames of a paused game (0 s) are written as their number
  // ({"t":T,"paused":N}) once the game goes on.
  void Frame(float frameTime, const engine::PointerState& pointer, const engine::Camera* camera);
  // Before the next frame, the game loaded a level by itself: level N, or none for a level description.
  void LevelLoaded(std::optional<int> level);
  // After the last frame: the match's outcome ("win", "fail", "none") and the game's state hash.
  void End(const std::string& outcome, uint64_t stateHash);
  // Match time at the start of the next frame, added up as the replay adds it up.
  double Now() const;
  const std::string& Text() const { return text; }
  // Replaces the file atomically; false with the reason logged.
  bool Save(const std::string& file) const;

 private:
  void Line(double now, const char* action, const std::string& value);
  void WritePaused();

  std::string text;
  std::optional<float> frameTime;  // none: kDefaultFrameTime, not written
  double since = 0;     // match time at the last frame-time change
  long framesSince = 0;
  long pausedFrames = 0;  // not yet written
  bool held = false;
  engine::Vec2 lastGround{0, 0};
};

}  // namespace game
