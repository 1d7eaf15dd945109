#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "apps/sim/Bot.h"
#include "apps/sim/MatchDriver.h"
#include "apps/sim/Commands.h"
#include "apps/sim/LevelJson.h"
#include "apps/sim/Script.h"
#include "apps/sim/SimGame.h"
#include "engine/platform/Storage.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelLimits.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameEvents.h"
#include "apps/harness/MatchRecorder.h"
#include "apps/harness/StateHash.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"

namespace sim {
namespace {

// A recording from the game's first frame plays the last level the game loaded by itself, or the saved
// level it began with. The command line may name that level, and must give the level description the
// recording loaded (and only then).
bool CheckReplayLevel(const std::vector<Step>& steps, const BootState& boot, std::optional<int64_t> levelNum,
                      bool levelFileGiven, const std::string& source, std::string& error) {
  std::optional<int> played = boot.level;  // none: the level description
  for (const Step& s : steps)
    if (s.kind == Step::Kind::Load) played = s.loadLevel;
  if (!played && !levelFileGiven) {
    error = source + " loads a level description: give it with --level-file F";
  } else if (played && levelFileGiven) {
    error = source + " loads no level description, so --level-file has none to give";
  } else if (levelNum && played && *levelNum != *played) {
    error = "--level " + std::to_string(*levelNum) + " differs from level " + std::to_string(*played) + " that " + source +
            " played";
  } else if (levelNum && !played) {
    error = source + " played a level description, not --level " + std::to_string(*levelNum);
  } else {
    return true;
  }
  return false;
}

}  // namespace

int Play(const Args& args) {
  std::string error;
  const auto levelNum = args.GetInt(cli::kLevel, error);
  const auto levelFile = args.Get(cli::kLevelFile.name);
  const auto seconds = args.GetFloat(kSeconds, error);
  const auto seed = args.GetInt(cli::kSeed, error);
  if (!error.empty() || (levelNum && levelFile) || (seconds && *seconds <= 0)) {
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
  // A recording from the game's first frame loads its own level; the command line may only name it.
  const std::optional<BootState> boot = steps.empty() ? std::nullopt : steps.front().boot;
  const std::optional<Step> end =
      boot && steps.back().kind == Step::Kind::End ? std::optional<Step>(steps.back()) : std::nullopt;
  if (boot) {
    if (!CheckReplayLevel(steps, *boot, levelNum, levelFile.has_value(), scriptName, error)) {
      std::fprintf(stderr, "sim play: %s\n", error.c_str());
      return 2;
    }
  } else if (!levelNum && !levelFile) {
    std::fprintf(stderr, "sim play: give exactly one of --level N and --level-file F\n");
    return 2;
  }
  std::optional<std::string> levelText;
  if (levelFile && !(levelText = engine::ReadWholeFile(*levelFile, game::LevelLimits::kMaxFileBytes, &error))) {
    std::fprintf(stderr, "sim play: cannot read the level %s\n", error.c_str());
    return 2;
  }

  const long errorsBefore = engine::Log::ErrorCount();
  const uint64_t matchSeed = playSeed ? static_cast<uint64_t>(*playSeed) : 1;
  auto session = boot ? BootAsRecorded(args.Get("--data-dir"), matchSeed, args.Get("--assets"), *boot)
                      : BootGame(args.Get("--data-dir"), matchSeed, args.Get("--assets"));
  if (!session) return 1;
  engine::Scene& scene = session->App().GetScene();
  auto& events = game::GameEvents::Installed(scene);
  // Loads from the first frame on, when the registry is filled. A recording's level by number was
  // played as the window plays it: it became the saved level.
  auto loadAsked = [&](std::optional<int> number) {
    game::LevelSys& levels = *session->Game().LevelSys;
    if (number && boot) {
      levels.PlayLevel(*number);
    } else if (number) {
      levels.LoadLevel(*number);
    } else {
      levels.LoadLevelFromText(*levelText, *levelFile);
    }
    scene.FlushDestroyed();  // as if the load had come from a button during a frame
  };
  game::Level* level = nullptr;
  if (!boot) {
    loadAsked(levelText ? std::nullopt : std::optional<int>(static_cast<int>(*levelNum)));
    if (!session->WaitForCollection()) {
      std::fprintf(stderr, "sim play: the level could not be generated\n");
      return 1;
    }
    level = session->Game().LevelSys->Level.Get();
    if (!CheckBuildings(steps, level->buildings().size(), scriptName, error)) {
      std::fprintf(stderr, "sim play: %s\n", error.c_str());
      return 2;
    }
  }

  // Match time starts when start is pressed (or, replaying a recording from the game's first frame,
  // with that frame); events are timed by it.
  double matchTime = 0;
  long spawned = 0, killed = 0, shots = 0;
  std::map<std::string, long> waysLaid = {{"Player", 0}, {"AI", 0}}, waysContested = waysLaid;
  // Streamed as the match goes (a match of hours makes hundreds of megabytes), written whole or not at all.
  std::optional<engine::AtomicFileWriter> trace;
  if (args.Has("--trace")) {
    trace.emplace(*args.Get("--trace"));
    if (!trace->Ok()) {
      std::fprintf(stderr, "sim play: cannot write the trace: %s\n", trace->Error().c_str());
      return 1;
    }
  }
  events.reported.Subscribe([&](const game::GameEvent& e) {
    if (e.name == "warrior_spawned") ++spawned;
    if (e.name == "warrior_died") ++killed;
    if (e.name == "shot") ++shots;
    if (e.name == "way_laid") ++waysLaid[OwnerKind(e.owner)];
    if (e.name == "way_contested") ++waysContested[OwnerKind(e.owner)];
    if (!trace) return;
    nlohmann::ordered_json j;
    j["t"] = matchTime;
    j["event"] = e.name;
    if (e.from) j["from"] = BuildingIndex(e.from);
    if (e.to) j["to"] = BuildingIndex(e.to);
    if (e.building) j["building"] = BuildingIndex(e.building);
    if (e.owner) j["owner"] = ColorName(e.owner);
    if (e.previous) j["previous"] = ColorName(e.previous);
    trace->Write(j.dump() + "\n");
  });

  if (bot && !HumanSide(*level)) {
    std::fprintf(stderr, "sim play: the level has no human side for the bot to play\n");
    return 1;
  }
  if (!boot && !PressStart(session->Game())) {
    std::fprintf(stderr, "sim play: the start scene has no start window\n");
    return 1;
  }
  std::optional<game::MatchRecorder> recorder;
  if (args.Has(cli::kRecord.name)) {
    if (boot)
      recorder.emplace(matchSeed, game::MatchRecorder::Boot{boot->level, boot->width, boot->height});
    else
      recorder.emplace(matchSeed);
  }
  MatchOptions options;
  options.bot = bot.get();
  options.script = std::move(steps);
  options.limit = seconds ? *seconds : 600.0;
  if (end) {
    options.limit = seconds ? std::min(*seconds, end->t) : end->t;
    options.toLimit = true;
  }
  options.load = [&](const Step& load) {
    if (recorder) recorder->LevelLoaded(load.loadLevel);
    loadAsked(load.loadLevel);
  };
  options.beforeFrame = [&](double now) {
    matchTime = now;
    return true;
  };
  options.afterFrame = [&](double, float frameTime) {
    if (!recorder) return;
    recorder->Screen(session->Platform().ScreenWidth(), session->Platform().ScreenHeight());
    recorder->Frame(frameTime, session->Platform().Pointer());
  };
  const MatchResult result = RunMatch(*session, level, options);
  matchTime = result.time;
  const std::string& outcome = result.outcome;
  if (outcome == "win") events.reported.Invoke({.name = "match_won"});
  if (outcome == "fail") events.reported.Invoke({.name = "match_lost"});
  const uint64_t hash = game::StateHash(scene);
  const std::string stateHash = game::StateHashText(hash);
  if (recorder && boot) recorder->End(outcome, hash);
  // The run ends as the application does: the save service writes the record on quit.
  session->Platform().NotifyQuit();
  // A replay that ended before its first frame has no registry yet.
  const game::SaveSvc* save = session->Game().SaveSvc.Get();
  const bool saved = save && !save->LastSaveFailed();

  nlohmann::ordered_json summary;
  summary["outcome"] = outcome;
  summary["time"] = matchTime;
  summary["buildings"] = nlohmann::ordered_json::array();
  level = session->Game().LevelSys ? session->Game().LevelSys->Level.Get() : nullptr;
  const auto& buildings = level ? level->buildings() : std::vector<engine::Ref<game::Building>>{};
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
  if (trace && !trace->Commit()) {
    std::fprintf(stderr, "sim play: cannot write the trace: %s\n", trace->Error().c_str());
    return 1;
  }
  std::printf("%s\n", summary.dump().c_str());
  if (end && matchTime >= end->t && (outcome != end->outcome || stateHash != end->stateHash)) {
    std::fprintf(stderr, "sim play: the replay of %s ends with outcome \"%s\" and state hash %s; the recorded game ended with \"%s\" and %s\n",
                 scriptName.c_str(), outcome.c_str(), stateHash.c_str(), end->outcome.c_str(), end->stateHash.c_str());
    return 1;
  }
  if (!saved) {
    std::fprintf(stderr, "sim play: the progress was not saved%s\n",
                 save && save->FolderHeldElsewhere() ? " (another copy of the game holds the data folder)" : "");
    return 1;
  }
  if (const long faults = engine::Log::ErrorCount() - errorsBefore; faults > 0) {
    // Refused assets or a broken level play on, but the run is not the one asked for.
    std::fprintf(stderr, "sim play: %ld fault%s reported while playing (above)\n", faults, faults == 1 ? " was" : "s were");
    return 1;
  }
  return 0;
}

}  // namespace sim
