/*
 * Turns the command line into a WindowOptions in three passes: the arguments are split against the
 * table of known flags, numbers are read and range-checked, then switches and texts are copied and
 * conflicting combinations refused. Every failure leaves through the same lambda, which prints the
 * reason with the usage and returns an empty optional, so a caller never receives half-read
 * options.
 */
#include "apps/game/WindowOptions.h"

#include <cstdio>

#include "apps/cli/CommandLine.h"
#include "apps/cli/SharedOptions.h"

namespace wbapp {
namespace {

#ifdef __EMSCRIPTEN__
// Where the page's asset bundle puts it.
constexpr const char* kFont = "/fonts/DejaVuSans.ttf";
#else
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

// Far above any sensible run: a slip is refused instead of running for days.
constexpr int64_t kMaxFrames = 100'000'000;  // more than a day at 1,000 frames a second
constexpr int64_t kMaxFps = engine::Platform::kMaxFramesPerSecond;
constexpr int64_t kMaxWarriorTarget = 1'000'000;
constexpr int64_t kMaxDrawCallLimit = 1'000'000;
constexpr int64_t kMaxMsaa = 16;

constexpr cli::IntOption kFrames{"--frames", 0, kMaxFrames};
constexpr cli::IntOption kFps{"--fps", 1, kMaxFps};
constexpr cli::IntOption kUntilWarriors{"--until-warriors", 0, kMaxWarriorTarget};
constexpr cli::IntOption kMaxDrawCalls{"--max-draw-calls", 0, kMaxDrawCallLimit};
// The lower bound of 0 keeps the default of -1 out of reach of the command line, so -1 in the
// options means that the flag was not given.
constexpr cli::IntOption kMsaa{"--msaa", 0, kMaxMsaa};

constexpr const char* kUsage =
    "usage: waybound [--frames N] [--fps N] [--stats] [--start] [--level N | --level-file FILE] [--seed K]\n"
    "                [--font FILE] [--screenshot FILE] [--smoke-test OUT.png] [--lay-ways] [--until-warriors N]\n"
    "                [--max-draw-calls N] [--frame-time S] [--record F] [--msaa N]\n";

}  // namespace

std::optional<WindowOptions> ParseWindowOptions(int argc, char** argv) {
  using cli::Flag;
  // An option read below must also be listed here; false marks a switch that takes no value.
  const Flag flags[] = {{kFrames.name},       {kFps.name},          {"--stats", false},   {"--start", false},
                        {cli::kLevel.name},   cli::kLevelFile,      {cli::kSeed.name},    {"--screenshot"},
                        {"--font"},           {"--smoke-test"},     {"--lay-ways", false}, {kUntilWarriors.name},
                        {kMaxDrawCalls.name}, cli::kRecord,         {cli::kFrameTime.name}, {kMsaa.name}};
  std::string error;
  const auto args = cli::Args::Parse(argc, argv, 1, flags, error);
  auto fail = [](const std::string& why) -> std::optional<WindowOptions> {
    std::fprintf(stderr, "waybound: %s\n%s", why.c_str(), kUsage);
    return std::nullopt;
  };
  if (!args) return fail(error);
  WindowOptions o;
  // A missing option keeps the default already in o. A bad one also falls back for the moment, but
  // leaves its message in error, which is tested once after all the numbers are read. The frame
  // limit of 100,000,000 fits even a 32-bit long.
  o.frames = static_cast<long>(args->GetInt(kFrames, error).value_or(o.frames));
  o.fps = static_cast<int>(args->GetInt(kFps, error).value_or(o.fps));
  o.untilWarriors = static_cast<long>(args->GetInt(kUntilWarriors, error).value_or(o.untilWarriors));
  o.maxDrawCalls = static_cast<long>(args->GetInt(kMaxDrawCalls, error).value_or(o.maxDrawCalls));
  o.msaa = static_cast<int>(args->GetInt(kMsaa, error).value_or(o.msaa));
  o.frameTime = args->GetFloat(cli::kFrameTime, error).value_or(o.frameTime);
  o.seed = static_cast<uint64_t>(args->GetInt(cli::kSeed, error).value_or(1));
  // Left unset when not given, so that no level number has to stand for the saved level.
  if (auto level = args->GetInt(cli::kLevel, error)) o.level = static_cast<int>(*level);
  if (!error.empty()) return fail(error);
  o.stats = args->Has("--stats");
  o.start = args->Has("--start");
  o.layWays = args->Has("--lay-ways");
  o.levelFile = args->Get(cli::kLevelFile.name).value_or("");
  o.screenshot = args->Get("--screenshot").value_or("");
  o.font = args->Get("--font").value_or(kFont);
  o.smokeShot = args->Get("--smoke-test").value_or("");
  o.record = args->Get(cli::kRecord.name).value_or("");
  if (o.level && !o.levelFile.empty()) return fail("give at most one of --level N and --level-file FILE");
  // Zero frames means running until the window closes, which would leave the target without a
  // point of failure: --until-warriors 50 alone is refused, with --frames 6000 it is accepted.
  if (o.untilWarriors > 0 && o.frames == 0) return fail("--until-warriors needs --frames as the limit");
  return o;
}

}  // namespace wbapp
