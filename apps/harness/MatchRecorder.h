#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/core/Platform.h"

namespace game {

// Writes a match as the play-script lines the command-line tool replays: the seed first
// ({"seed":K}), then the frame time whenever it changes ({"t":T,"frameTime":D}: every frame from T on
// lasts D seconds) and what the player did with the pointer, as the screen points of the events that
// give each frame the pointer it saw ({"t":T,"press":{"screen":[x,y]}},
// {"t":T,"drag":{"screen":[x,y],"delta":[dx,dy]}}, {"t":T,"release":{"screen":[x,y]}},
// {"t":T,"scroll":[dx,dy]}), so that the replay's frames see the same pointer, bit for bit, however the
// recording ends. Times are match seconds from the start press. The windowed game, the browser build
// and the tool share it, so a player's match becomes a file anyone can replay.
// A recording from the game's first frame (the window's) holds what the replay needs to reach the same
// state: how the game began (the saved level, the screen) on the seed line, every frame from the first,
// the screen's new size whenever it changed ({"t":T,"screen":[W,H]}), the levels the game loaded by
// itself ({"t":T,"load":N} or "file"), the frames it ran paused, and at the end its outcome and state
// hash ({"t":T,"end":{"outcome":...,"stateHash":...}}), so that the replay can tell it agrees.
class MatchRecorder {
 public:
  static constexpr float kDefaultFrameTime = 1.0f / 60.0f;
  // The largest screen side a recording names, in pixels.
  static constexpr int kMaxScreenSide = 16384;

  struct Boot {
    int32_t savedLevel = 1;
    int screenWidth = 0, screenHeight = 0;
  };

  // From the start press.
  explicit MatchRecorder(uint64_t seed);
  // From the first frame of a game that began as boot says; a boot side outside 1 to kMaxScreenSide
  // is written as the nearest of those.
  MatchRecorder(uint64_t seed, const Boot& boot);

  // After each recorded frame: how long it lasted and the pointer it read. Frames of a paused game (0 s)
  // are written as their number ({"t":T,"paused":N}) once the game goes on.
  void Frame(float frameTime, const engine::PointerState& pointer);
  // Before Frame, from the first frame on: the screen the frame ran on. A recording from the first
  // frame writes its new size when it changed ({"t":T,"screen":[W,H]}); one from the start press runs
  // on the tool's fixed screen and writes none. A size no replay can take (a minimised window's 0 x 0,
  // a side above kMaxScreenSide) is not written: the replay goes on with the last one.
  void Screen(int width, int height);
  // Before the next frame, the game loaded a level by itself: level N, or none for a level description.
  void LevelLoaded(std::optional<int> level);
  // After the last frame: the match's outcome ("win", "fail", "none") and the game's state hash.
  void End(const std::string& outcome, uint64_t stateHash);
  // The recording as End would leave it, with the recorder left as it is: a game that goes on (the
  // browser's page) can hand out its match so far, between two frames.
  std::string EndedNow(const std::string& outcome, uint64_t stateHash) const;
  // Match time at the start of the next frame, added up as the replay adds it up.
  double Now() const;
  const std::string& Text() const { return text; }
  // Replaces the file atomically; false with the reason logged.
  bool Save(const std::string& file) const;

 private:
  void Line(double now, const char* action, const std::string& value);
  void WritePaused();
  // The events that take the replay's pointer from the previous frame's to this one's, at time now.
  void WritePointer(double now, const engine::PointerState& pointer);

  std::string text;
  std::optional<float> frameTime;  // none: kDefaultFrameTime, not written
  double since = 0;     // match time at the last frame-time change
  long framesSince = 0;
  long pausedFrames = 0;  // not yet written
  engine::PointerState replayed;  // the pointer the replay's last frame sees
  std::optional<std::pair<int, int>> screen;  // from the first frame: the size last written
};

}  // namespace game
