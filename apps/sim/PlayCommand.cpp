#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "apps/sim/Bot.h"
#include "apps/sim/MatchDriver.h"
#include "apps/sim/Commands.h"
#include "apps/sim/LevelJson.h"
#include "apps/sim/Script.h"
#include "apps/sim/SimSession.h"
#include "engine/platform/Storage.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelLimits.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/MatchRecorder.h"
#include "game/shell/StateHash.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"

namespace sim {

int Play(const Args& args) {
  std::string error;
  const auto levelNum = args.GetInt(cli::kLevel, error);
  const auto levelFile = args.Get(cli::kLevelFile.name);
  const auto seconds = args.GetFloat(kSeconds, error);
  const auto seed = args.GetInt(cli::kSeed, error);
  if (!error.empty() || levelNum.has_value() == levelFile.has_value() || (seconds && *seconds <= 0)) {
    std::fprintf(stderr, "sim play: %s\n",
                 !error.empty() ? error.c_str() : (seconds && *seconds <= 0) ? "--seconds must be above 0"
                                                                            : "give exactly one of --level N and --level-file F");
    return 2;
  }
  std::unique_ptr<Bot> bot;
  if (auto name = args.Get("--bot")) {
    if (args.Has("--script")) {
      std::fprintf(stderr, "sim play: give at most one of --script F and --bot NAME\n");
      return 2;
    }
    if (!(bot = MakeBot(*name))) {
      std::string names;
      for (const auto& n : BotNames()) names += (names.empty() ? "" : ", ") + n;
      std::fprintf(stderr, "sim play: unknown bot \"%s\"; the bots are: %s\n", name->c_str(), names.c_str());
      return 2;
    }
  }
  std::vector<Step> steps;
  std::string scriptName;
  if (auto script = args.Get("--script")) {
    scriptName = *script;
    auto text = engine::ReadWholeFile(*script, kMaxScriptBytes, &error);
    if (!text) {
      std::fprintf(stderr, "sim play: cannot read the script %s\n", error.c_str());
      return 2;
    }
    auto read = ReadScript(*text, *script, error);
    if (!read) {
      std::fprintf(stderr, "sim play: %s\n", error.c_str());
      return 2;
    }
    steps = std::move(*read);
  }
  // A recorded match carries its seed; --seed may only repeat it.
  std::optional<int64_t> playSeed = seed;
  if (!steps.empty() && steps.front().kind == Step::Kind::Seed) {
    const auto recorded = static_cast<int64_t>(steps.front().seed);
    if (seed && *seed != recorded) {
      std::fprintf(stderr, "sim play: --seed %lld differs from the seed %lld the script %s was recorded with\n",
                   static_cast<long long>(*seed), static_cast<long long>(recorded), scriptName.c_str());
      return 2;
    }
    playSeed = recorded;
  }
  std::optional<std::string> levelText;
  if (levelFile && !(levelText = engine::ReadWholeFile(*levelFile, game::LevelLimits::kMaxFileBytes, &error))) {
    std::fprintf(stderr, "sim play: cannot read the level %s\n", error.c_str());
    return 2;
  }

  const long errorsBefore = engine::Log::ErrorCount();
  const uint64_t matchSeed = playSeed ? static_cast<uint64_t>(*playSeed) : 1;
  auto session = SimSession::Boot(args.Get("--data-dir"), matchSeed, args.Get("--assets"));
  if (!session) return 1;
  engine::Scene& scene = session->App().GetScene();
  auto& events = scene.AddSystem<game::GameEvents>();
  game::LevelSys& levels = *session->Game().LevelSys;
  if (levelText) {
    levels.LoadLevelFromText(*levelText, *levelFile);
  } else {
    levels.LoadLevel(static_cast<int>(*levelNum));
  }
  scene.FlushDestroyed();  // as if the load had come from a button during a frame
  if (!session->WaitForCollection()) {
    std::fprintf(stderr, "sim play: the level could not be generated\n");
    return 1;
  }
  game::Level& level = *levels.Level.Get();
  if (!CheckBuildings(steps, level.buildings().size(), scriptName, error)) {
    std::fprintf(stderr, "sim play: %s\n", error.c_str());
    return 2;
  }

  // Match time starts when start is pressed; events are timed by it.
  double matchTime = 0;
  long spawned = 0, killed = 0, shots = 0;
  std::map<std::string, long> waysLaid = {{"Player", 0}, {"AI", 0}}, waysContested = waysLaid;
  std::vector<std::string> trace;
  const bool tracing = args.Has("--trace");
  events.reported.Subscribe([&](const game::GameEvent& e) {
    if (e.name == "warrior_spawned") ++spawned;
    if (e.name == "warrior_died") ++killed;
    if (e.name == "shot") ++shots;
    if (e.name == "way_laid") ++waysLaid[OwnerKind(e.owner)];
    if (e.name == "way_contested") ++waysContested[OwnerKind(e.owner)];
    if (!tracing) return;
    nlohmann::ordered_json j;
    j["t"] = matchTime;
    j["event"] = e.name;
    if (e.from) j["from"] = BuildingIndex(e.from);
    if (e.to) j["to"] = BuildingIndex(e.to);
    if (e.building) j["building"] = BuildingIndex(e.building);
    if (e.owner) j["owner"] = ColorName(e.owner);
    if (e.previous) j["previous"] = ColorName(e.previous);
    trace.push_back(j.dump());
  });

  const game::PlayerController* human = HumanSide(level);
  if (bot && !human) {
    std::fprintf(stderr, "sim play: the level has no human side for the bot to play\n");
    return 1;
  }
  if (!PressStart(session->Game())) {
    std::fprintf(stderr, "sim play: the start scene has no start window\n");
    return 1;
  }
  MatchOptions options;
  options.bot = bot.get();
  options.script = std::move(steps);
  options.limit = seconds ? *seconds : 600.0;
  options.beforeFrame = [&](double now) {
    matchTime = now;
    return true;
  };
  std::optional<game::MatchRecorder> recorder;
  if (args.Has(cli::kRecord.name)) recorder.emplace(matchSeed);
  options.afterFrame = [&](double, float frameTime) {
    if (recorder) recorder->Frame(frameTime, session->Platform().Pointer(), engine::Camera::Main(scene));
  };
  const MatchResult result = RunMatch(*session, level, options);
  matchTime = result.time;
  const std::string& outcome = result.outcome;
  if (outcome == "win") events.reported.Invoke({.name = "match_won"});
  if (outcome == "fail") events.reported.Invoke({.name = "match_lost"});
  const std::string stateHash = game::StateHashText(game::StateHash(scene));
  // The run ends as the application does: the save service writes the record on quit.
  session->Platform().NotifyQuit();
  const game::SaveSvc& save = *session->Game().SaveSvc;
  const bool saved = !save.LastSaveFailed();

  nlohmann::ordered_json summary;
  summary["outcome"] = outcome;
  summary["time"] = matchTime;
  summary["buildings"] = nlohmann::ordered_json::array();
  const auto& buildings = level.buildings();
  for (size_t i = 0; i < buildings.size(); ++i) {
    const game::Building* b = buildings[i].Get();
    if (!b) continue;
    summary["buildings"].push_back(
        {{"index", i}, {"owner", OwnerKind(b->Owner())}, {"color", ColorName(b->Owner())}, {"level", b->Level()}});
  }
  summary["warriorsSpawned"] = spawned;
  summary["warriorsKilled"] = killed;
  summary["shots"] = shots;
  summary["waysLaid"] = waysLaid;
  summary["waysContested"] = waysContested;
  summary["errors"] = engine::Log::ErrorCount() - errorsBefore;
  summary["stateHash"] = stateHash;

  if (recorder && !recorder->Save(*args.Get(cli::kRecord.name))) return 1;
  if (tracing) {
    // Written whole or not at all.
    const std::string path = *args.Get("--trace");
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      for (const auto& line : trace) out << line << '\n';
      if (!out) {
        std::fprintf(stderr, "sim play: cannot write the trace %s\n", path.c_str());
        return 1;
      }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
      std::fprintf(stderr, "sim play: cannot write the trace %s\n", path.c_str());
      return 1;
    }
  }
  std::printf("%s\n", summary.dump().c_str());
  if (!saved) {
    std::fprintf(stderr, "sim play: the progress was not saved%s\n",
                 save.FolderHeldElsewhere() ? " (another copy of the game holds the data folder)" : "");
    return 1;
  }
  return 0;
}

}  // namespace sim
