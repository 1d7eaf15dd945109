#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace wbapp {

// What the windowed game was asked to do on its command line.
struct WindowOptions {
  long frames = 0;  // 0: until the window closes
  int fps = 60;
  bool stats = false;
  bool start = false;
  std::optional<int> level;  // played instead of the saved level
  std::string levelFile;     // a level description played instead of the saved level
  uint64_t seed = 1;
  std::string smokeShot;
  std::string screenshot;  // written on the last of --frames
  std::string font;
  bool layWays = false;
  long untilWarriors = 0;  // 0: no target
  long maxDrawCalls = 0;   // 0: no limit
  double frameTime = 0;    // 0: the clock's
  std::string record;
  int msaa = -1;  // samples per pixel; -1: 4 on a GPU, none on a software rasteriser
};

// Reads argv into options; nothing, with the fault and the usage on standard error, when an option is
// unknown, lacks its value or lies outside its range.
std::optional<WindowOptions> ParseWindowOptions(int argc, char** argv);

}  // namespace wbapp
