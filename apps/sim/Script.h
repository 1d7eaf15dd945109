#pragma once
#include <cstdint>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "apps/cli/SharedOptions.h"
#include "engine/core/Math.h"
#include "apps/harness/MatchRecorder.h"

namespace sim {

// A point of a gesture: a building by its index in the match state's list (its way point), a ground
// point (x, z), or a screen point in pixels (origin bottom-left) as the window's pointer saw it, with
// the movement the device reported on a drag.
struct Target {
  std::optional<int> building;
  engine::Vec2 ground{0, 0};
  std::optional<engine::Vec2> screen;
  std::optional<engine::Vec2> delta;  // a screen drag's; none: from the previous screen point
};

// A recorded frame time lies within what a frame of the windowed game may be: a shorter one would let
// a script run without end and never reach its time.
inline constexpr double kMinScriptFrameTime = engine::Platform::kMinFrameSeconds;
inline constexpr double kMaxScriptFrameTime = cli::kMaxFrameTime;
inline constexpr uint64_t kMaxScriptSeed = static_cast<uint64_t>(cli::kMaxSeed);

// Paused frames a whole script may count, all its lines together: more than four hours paused at the
// 60 frames a second a paused window runs, and about two minutes of replay (each is a frame of work).
inline constexpr int64_t kMaxScriptPausedFrames = 1'000'000;
// Screens a recording may name, in pixels a side: every screen the recorder writes.
inline constexpr int kMaxScriptScreenSide = game::MatchRecorder::kMaxScreenSide;
// How far from the screen's origin a pointer coordinate, a movement or a scroll may reach, in pixels:
// a held mouse is followed outside the window, but not this far.
inline constexpr float kMaxScriptScreenReach = 4.0f * kMaxScriptScreenSide;

// How a game recorded from its first frame began: the level its save held and its screen.
struct BootState {
  int32_t level = 1;
  int width = 0, height = 0;
};

// One line of a play script: at match time t, the pointer goes down, moves or goes up. A recorded
// match adds its seed (the first line, {"seed":K}) and its frame times ({"t":T,"frameTime":D}: every
// frame from T on lasts D seconds). A match recorded from the game's
// first frame says how the game began on its seed line ({"seed":K,"boot":{"level":L,"screen":[W,H]}}),
// counts its times from that frame, and adds the screen's new size when it changed (the window resized,
// the phone turned: {"t":T,"screen":[W,H]}), the levels the game loaded by itself
// ({"t":T,"load":N}, or "file" for the level description it was given), the frames it ran paused
// ({"t":T,"paused":N}: N frames of no time before the frame at T) and its end
// ({"t":T,"end":{"outcome":"none","stateHash":"..."}}).
// A recording points at screen points, each line one event of the window's pointer in the frame at T:
// {"t":T,"press":{"screen":[x,y]}}, {"t":T,"drag":{"screen":[x,y],"delta":[dx,dy]}},
// {"t":T,"release":{"screen":[x,y]}} and the wheel's {"t":T,"scroll":[dx,dy]}.
struct Step {
  enum class Kind { Press, Drag, Release, Scroll, Seed, FrameTime, Screen, Load, Paused, End };
  double t = 0;
  Kind kind = Kind::Press;
  Target target;  // for a press or a drag; a release's screen point
  engine::Vec2 scroll{0, 0};
  uint64_t seed = 0;
  std::optional<BootState> boot;  // on the seed line of a recording from the first frame
  float frameTime = 0;            // as the recording frame had it
  int screenWidth = 0, screenHeight = 0;  // the screen from the frame at t on
  std::optional<int> loadLevel;   // the level loaded; none: the level file
  long pausedFrames = 0;
  std::string outcome, stateHash; // how the recorded game ended
  int line = 0;                   // 1-based, for messages
  bool MovesPointer() const {
    return kind == Kind::Press || kind == Kind::Drag || kind == Kind::Release || kind == Kind::Scroll;
  }
};

// A script file: a line a gesture point, an hour of match with a point every frame is about 9 MiB.
inline constexpr size_t kMaxScriptBytes = 16 << 20;

// Reads a script of JSON lines with non-decreasing times. Nothing, with the fault named by its line
// number, when a line is not JSON, has unknown or missing members, or goes back in time. Blank lines
// are skipped. A script points at screen points or at buildings and ground points, never both; a
// recording from the first frame points at no building (building indices mean nothing before its
// level is loaded) and ends at most once, on its last line.
std::optional<std::vector<Step>> ReadScript(std::string_view text, const std::string& source, std::string& error);

// Checks the building indices against the level's building count; false with the line named.
bool CheckBuildings(const std::vector<Step>& steps, size_t buildingCount, const std::string& source, std::string& error);

}  // namespace sim
