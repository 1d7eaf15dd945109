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

namespace sim {

// A point of a gesture: a building by its index in the match state's list (its way point), or a
// ground point (x, z).
struct Target {
  std::optional<int> building;
  engine::Vec2 ground{0, 0};
};

// A recorded frame time is at most what a frame of the windowed game may be.
inline constexpr double kMaxScriptFrameTime = cli::kMaxFrameTime;
inline constexpr uint64_t kMaxScriptSeed = static_cast<uint64_t>(cli::kMaxSeed);

// One line of a play script: at match time t, the pointer goes down, moves or goes up. A recorded
// match adds its seed (the first line, {"seed":K}) and its frame times ({"t":T,"frameTime":D}: every
// frame from T on lasts D seconds).
struct Step {
  enum class Kind { Press, Drag, Release, Seed, FrameTime };
  double t = 0;
  Kind kind = Kind::Press;
  Target target;  // for a press or a drag
  uint64_t seed = 0;
  float frameTime = 0;  // as the recording frame had it
  int line = 0;   // 1-based, for messages
  bool MovesPointer() const { return kind == Kind::Press || kind == Kind::Drag || kind == Kind::Release; }
};

// A script file: a line a gesture point, an hour of match with a point every frame is about 9 MiB.
inline constexpr size_t kMaxScriptBytes = 16 << 20;

// Reads a script of JSON lines with non-decreasing times. Nothing, with the fault named by its line
// number, when a line is not JSON, has unknown or missing members, or goes back in time. Blank lines
// are skipped.
std::optional<std::vector<Step>> ReadScript(std::string_view text, const std::string& source, std::string& error);

// Checks the building indices against the level's building count; false with the line named.
bool CheckBuildings(const std::vector<Step>& steps, size_t buildingCount, const std::string& source, std::string& error);

}  // namespace sim
