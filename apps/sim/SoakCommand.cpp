// sim soak: computer players and the built-in bot play every level back to back for a stretch of match
// time each, headless, restarting a level whenever a match ends and loading the next one after; the
// report tells memory, errors and the slowest frame.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/sim/Bot.h"
#include "apps/sim/Commands.h"
#include "apps/sim/MatchDriver.h"
#include "apps/sim/SimGame.h"
#include "engine/audio/AudioSetup.h"
#include "engine/core/Log.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace sim {
namespace {

// Resident and peak resident memory of this process in MiB, from /proc.
struct Memory {
  double rss = 0, peak = 0;
};
Memory ReadMemory() {
  Memory m;
  std::ifstream in("/proc/self/status");
  std::string key;
  while (in >> key) {
    double kb = 0;
    if (key == "VmRSS:" && in >> kb) m.rss = kb / 1024.0;
    if (key == "VmHWM:" && in >> kb) m.peak = kb / 1024.0;
  }
  return m;
}

// The headless recordings keep every sound and pulse for tests to read; a long run lets them go
// between matches so that they do not stand in for a leak.
void ForgetRecordedSound(engine::Scene& scene) {
  const double now = scene.GetTime().time;
  if (auto* audio = scene.GetSystem<engine::AudioSystem>())
    if (auto* rec = audio->BackendAs<engine::RecordingAudioBackend>()) rec->Clear(now);
  if (auto* haptics = scene.GetSystem<engine::HapticSystem>())
    if (auto* rec = haptics->BackendAs<engine::RecordingHapticBackend>()) rec->Clear();
}

}  // namespace

int Soak(const Args& args) {
  std::string error;
  const auto minutes = args.GetFloat(kMinutes, error);
  const auto seed = args.GetInt(cli::kSeed, error);
  const std::string botName = args.Get("--bot").value_or("greedy");
  if (!error.empty() || (minutes && *minutes <= 0)) {
    std::fprintf(stderr, "sim soak: %s\n", error.empty() ? "--minutes must be above 0" : error.c_str());
    return 2;
  }
  if (!MakeBot(botName)) {
    std::fprintf(stderr, "sim soak: unknown bot \"%s\"\n", botName.c_str());
    return 2;
  }
  const double perLevel = (minutes ? *minutes : 30.0) * 60.0;
  const long errorsBefore = engine::Log::ErrorCount();
  auto session = BootGame(args.Get("--data-dir"), seed ? static_cast<uint64_t>(*seed) : 1, args.Get("--assets"));
  if (!session) return 1;
  engine::Scene& scene = session->App().GetScene();

  nlohmann::ordered_json report;
  report["levels"] = nlohmann::ordered_json::array();
  double slowest = 0;
  nlohmann::ordered_json slowestAt;
  double afterFirst = 0;
  for (int levelNum = 1; levelNum <= game::Constant::MaxLevel; ++levelNum) {
    int matches = 0, wins = 0, fails = 0;
    double played = 0;
    long frames = 0;
    while (played < perLevel) {
      // A restart, or the next level, as the windows make them.
      game::Level* level = LoadLevelFromStart(*session, levelNum);
      if (!level) break;
      PressStart(session->Game());
      ++matches;
      auto bot = MakeBot(botName);
      std::chrono::steady_clock::time_point t0;
      MatchOptions options;
      options.bot = bot.get();
      options.limit = perLevel - played;
      options.beforeFrame = [&](double) {
        t0 = std::chrono::steady_clock::now();
        return true;
      };
      options.afterFrame = [&](double now, float) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > slowest) {
          slowest = ms;
          slowestAt = {{"level", levelNum}, {"match", matches}, {"t", now}};
        }
        ++frames;
        if (frames % 600 == 0) ForgetRecordedSound(scene);  // a long match records a lot
      };
      const MatchResult result = RunMatch(*session, level, options);
      played += static_cast<double>(result.frames) / 60.0;
      if (result.outcome == "win") ++wins;
      if (result.outcome == "fail") ++fails;
      if (result.outcome != "none" && result.frames == 0) {
        engine::Log::Error("sim soak: level " + std::to_string(levelNum) + " ended before its first frame");
        played = perLevel;  // nothing more to learn from this level
      }
      ForgetRecordedSound(scene);
    }
    const Memory m = ReadMemory();
    if (levelNum == 1) afterFirst = m.rss;
    report["levels"].push_back({{"level", levelNum}, {"matchMinutes", played / 60.0}, {"matches", matches},
                                {"wins", wins}, {"fails", fails}, {"frames", frames}, {"rssMiB", m.rss}});
  }
  const Memory end = ReadMemory();
  const long faults = engine::Log::ErrorCount() - errorsBefore;
  report["peakRssMiB"] = end.peak;
  report["rssAfterFirstLevelMiB"] = afterFirst;
  report["rssAfterLastLevelMiB"] = end.rss;
  report["growthAfterFirstLevelPercent"] = afterFirst > 0 ? (end.rss - afterFirst) / afterFirst * 100.0 : 0.0;
  report["errors"] = faults;
  report["slowestFrameMs"] = slowest;
  report["slowestFrameAt"] = slowestAt;
  std::printf("%s\n", report.dump().c_str());
  return faults == 0 ? 0 : 1;
}

}  // namespace sim
