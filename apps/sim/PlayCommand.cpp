#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "apps/harness/MatchRecorder.h"
#include "apps/harness/StateHash.h"
#include "apps/sim/Bot.h"
#include "apps/sim/Commands.h"
#include "apps/sim/LevelJson.h"
#include "apps/sim/MatchDriver.h"
#include "apps/sim/Script.h"
#include "apps/sim/SimGame.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/config/LevelLimits.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameEvents.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"

namespace sim {
namespace {

// A recording from the game's first frame plays the last level the game loaded by itself, or the saved
// level it began with. The command line may name that level, and must give the level description the
// recording loaded (and only then).
bool CheckReplayLevel(const std::vector<Step>& steps, const BootState& boot, std::optional<int64_t> levelNum,
                      bool levelFileGiven, const std::string& source, std::string& error) {
  // A later load replaces an earlier one. Booted at level 3 with a load of 5 after it, the
  // recording counts as level 5; a load of "file" carries no number and so empties this again.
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

int Refuse(const std::string& message) {
  std::fprintf(stderr, "sim play: %s\n", message.c_str());
  return 2;
}

// What the command line and its script ask for, checked before the game boots.
struct PlayRequest {
  std::optional<int64_t> levelNum;
  std::optional<std::string> levelFile, levelText;
  std::optional<double> seconds;
  std::unique_ptr<Bot> bot;
  std::vector<Step> steps;
  std::string scriptName;
  uint64_t seed = 1;
  std::optional<BootState> boot;  // a recording from the game's first frame
  std::optional<Step> end;        // and how its game ended
};

// The options beside the script: the level, the time, the seed and the bot. The exit status of a refusal.
std::optional<int> ReadPlayOptions(const Args& args, PlayRequest& r, std::optional<int64_t>& seed) {
  std::string error;
  r.levelNum = args.GetInt(cli::kLevel, error);
  r.levelFile = args.Get(cli::kLevelFile.name);
  r.seconds = args.GetFloat(kSeconds, error);
  seed = args.GetInt(cli::kSeed, error);
  if (!error.empty() || (r.levelNum && r.levelFile) || (r.seconds && *r.seconds <= 0))
    return Refuse(!error.empty() ? error : (r.seconds && *r.seconds <= 0) ? "--seconds must be above 0"
                                                                       : "give exactly one of --level N and --level-file F");
  if (auto name = args.Get("--bot")) {
    if (args.Has("--script")) return Refuse("give at most one of --script F and --bot NAME");
    if (!(r.bot = MakeBot(*name))) {
      std::string names;
      for (const auto& n : BotNames()) names += (names.empty() ? "" : ", ") + n;
      return Refuse("unknown bot \"" + *name + "\"; the bots are: " + names);
    }
  }
  return std::nullopt;
}

// The script, the seed it was recorded with and, for a recording from the game's first frame, the
// level it played and how it ended. The exit status of a refusal.
std::optional<int> ReadPlayScript(const Args& args, PlayRequest& r, std::optional<int64_t> seed) {
  std::string error;
  if (auto script = args.Get("--script")) {
    r.scriptName = *script;
    auto text = engine::ReadWholeFile(*script, kMaxScriptBytes, &error);
    if (!text) return Refuse("cannot read the script " + error);
    auto read = ReadScript(*text, *script, error);
    if (!read) return Refuse(error);
    r.steps = std::move(*read);
  }
  // A recorded match carries its seed; --seed may only repeat it.
  if (!r.steps.empty() && r.steps.front().kind == Step::Kind::Seed) {
    const auto recorded = static_cast<int64_t>(r.steps.front().seed);
    if (seed && *seed != recorded)
      return Refuse("--seed " + std::to_string(*seed) + " differs from the seed " + std::to_string(recorded) +
                    " the script " + r.scriptName + " was recorded with");
    seed = recorded;
  }
  r.seed = seed ? static_cast<uint64_t>(*seed) : 1;
  // A recording from the game's first frame loads its own level; the command line may only name it.
  r.boot = r.steps.empty() ? std::nullopt : r.steps.front().boot;
  if (r.boot && r.steps.back().kind == Step::Kind::End) r.end = r.steps.back();
  if (r.boot) {
    if (!CheckReplayLevel(r.steps, *r.boot, r.levelNum, r.levelFile.has_value(), r.scriptName, error)) return Refuse(error);
  } else if (!r.levelNum && !r.levelFile) {
    return Refuse("give exactly one of --level N and --level-file F");
  }
  return std::nullopt;
}

std::optional<int> ReadPlayRequest(const Args& args, PlayRequest& r) {
  std::optional<int64_t> seed;
  if (auto status = ReadPlayOptions(args, r, seed)) return status;
  if (auto status = ReadPlayScript(args, r, seed)) return status;
  std::string error;
  if (r.levelFile && !(r.levelText = engine::ReadWholeFile(*r.levelFile, game::LevelLimits::kMaxFileBytes, &error)))
    return Refuse("cannot read the level " + error);
  return std::nullopt;
}

// The match's events counted for the summary and, with --trace, streamed as they come (a match of
// hours makes hundreds of megabytes), written whole or not at all.
class MatchTally {
 public:
  // False with the message printed when the trace cannot be written.
  bool OpenTrace(const std::string& path) {
    trace.emplace(path);
    if (trace->Ok()) return true;
    std::fprintf(stderr, "sim play: cannot write the trace: %s\n", trace->Error().c_str());
    return false;
  }

  void Listen(game::GameEvents& events, const double& matchTime) {
    events.reported.Subscribe([this, &matchTime](const game::GameEvent& e) { Count(e, matchTime); });
  }

  void AddTo(nlohmann::ordered_json& summary) const {
    summary["warriorsSpawned"] = spawned;
    summary["warriorsKilled"] = killed;
    summary["shots"] = shots;
    summary["waysLaid"] = waysLaid;
    summary["waysContested"] = waysContested;
  }

  bool CommitTrace() {
    if (!trace || trace->Commit()) return true;
    std::fprintf(stderr, "sim play: cannot write the trace: %s\n", trace->Error().c_str());
    return false;
  }

 private:
  void Count(const game::GameEvent& e, double matchTime) {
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
  }

  long spawned = 0, killed = 0, shots = 0;
  std::map<std::string, long> waysLaid = {{"Player", 0}, {"AI", 0}}, waysContested = waysLaid;
  std::optional<engine::AtomicFileWriter> trace;
};

// Loads from the first frame on, when the registry is filled. A recording's level by number was
// played as the window plays it: it became the saved level.
void LoadAsked(HeadlessGame& session, const PlayRequest& r, std::optional<int> number) {
  game::LevelSys& levels = *session.Game().LevelSys;
  if (number && r.boot) {
    levels.PlayLevel(*number);
  } else if (number) {
    levels.LoadLevel(*number);
  } else {
    levels.LoadLevelFromText(*r.levelText, *r.levelFile);
  }
  session.App().GetScene().FlushDestroyed();  // as if the load had come from a button during a frame
}

// The asked level loaded and its buildings checked against the script; nothing with the exit status.
std::optional<int> LoadFirstLevel(HeadlessGame& session, const PlayRequest& r, game::Level*& level) {
  LoadAsked(session, r, r.levelText ? std::nullopt : std::optional<int>(static_cast<int>(*r.levelNum)));
  if (!session.WaitForCollection()) {
    std::fprintf(stderr, "sim play: the level could not be generated\n");
    return 1;
  }
  level = session.Game().LevelSys->Level.Get();
  std::string error;
  if (!CheckBuildings(r.steps, level->buildings().size(), r.scriptName, error)) return Refuse(error);
  return std::nullopt;
}

// The buildings of the level in play as the match left them.
nlohmann::ordered_json BuildingsSummary(HeadlessGame& session) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  const game::Level* level = session.Game().LevelSys ? session.Game().LevelSys->Level.Get() : nullptr;
  const auto& buildings = level ? level->buildings() : std::vector<engine::Ref<game::Building>>{};
  for (size_t i = 0; i < buildings.size(); ++i) {
    const game::Building* b = buildings[i].Get();
    if (!b) continue;
    list.push_back({{"index", i}, {"owner", OwnerKind(b->Owner())}, {"color", ColorName(b->Owner())}, {"level", b->Level()}});
  }
  return list;
}

// After the summary: a replay that missed its recorded end, a lost save, faults while playing.
int PlayedStatus(const PlayRequest& r, double matchTime, const std::string& outcome, const std::string& stateHash,
                 const game::SaveSvc* save, long faults) {
  if (r.end && matchTime >= r.end->t && (outcome != r.end->outcome || stateHash != r.end->stateHash)) {
    std::fprintf(stderr, "sim play: the replay of %s ends with outcome \"%s\" and state hash %s; the recorded game ended with \"%s\" and %s\n",
                 r.scriptName.c_str(), outcome.c_str(), stateHash.c_str(), r.end->outcome.c_str(), r.end->stateHash.c_str());
    return 1;
  }
  if (!save || save->LastSaveFailed()) {
    std::fprintf(stderr, "sim play: the progress was not saved%s\n",
                 save && save->FolderHeldElsewhere() ? " (another copy of the game holds the data folder)" : "");
    return 1;
  }
  if (faults > 0) {
    // Refused assets or a broken level play on, but the run is not the one asked for.
    std::fprintf(stderr, "sim play: %ld fault%s reported while playing (above)\n", faults, faults == 1 ? " was" : "s were");
    return 1;
  }
  return 0;
}

}  // namespace

int Play(const Args& args) {
  PlayRequest r;
  if (auto status = ReadPlayRequest(args, r)) return *status;
  const std::optional<BootState>& boot = r.boot;

  const long errorsBefore = engine::Log::ErrorCount();
  auto session = boot ? BootAsRecorded(args.Get("--data-dir"), r.seed, args.Get("--assets"), *boot)
                      : BootGame(args.Get("--data-dir"), r.seed, args.Get("--assets"));
  if (!session) return 1;
  engine::Scene& scene = session->App().GetScene();
  auto& events = game::GameEvents::Installed(scene);
  game::Level* level = nullptr;
  if (!boot)
    if (auto status = LoadFirstLevel(*session, r, level)) return *status;

  // Match time starts when start is pressed (or, replaying a recording from the game's first frame,
  // with that frame); events are timed by it.
  double matchTime = 0;
  MatchTally tally;
  if (args.Has("--trace") && !tally.OpenTrace(*args.Get("--trace"))) return 1;
  tally.Listen(events, matchTime);

  if (r.bot && !HumanSide(*level)) {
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
      recorder.emplace(r.seed, game::MatchRecorder::Boot{boot->level, boot->width, boot->height});
    else
      recorder.emplace(r.seed);
  }
  MatchOptions options;
  options.bot = r.bot.get();
  options.limit = r.seconds ? *r.seconds : 600.0;
  if (r.end) {
    options.limit = r.seconds ? std::min(*r.seconds, r.end->t) : r.end->t;
    options.toLimit = true;
  }
  options.script = std::move(r.steps);
  options.load = [&](const Step& load) {
    // The game sets up its registry in its first frame; the recorder never writes a load before it.
    if (!session->Game().LevelSys) {
      engine::Log::Error(r.scriptName + ": line " + std::to_string(load.line) +
                         ": \"load\" comes before the game's first frame; nothing is loaded");
      return;
    }
    if (recorder) recorder->LevelLoaded(load.loadLevel);
    LoadAsked(*session, r, load.loadLevel);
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

  nlohmann::ordered_json summary;
  summary["outcome"] = outcome;
  summary["time"] = matchTime;
  summary["buildings"] = BuildingsSummary(*session);
  tally.AddTo(summary);
  summary["errors"] = engine::Log::ErrorCount() - errorsBefore;
  summary["stateHash"] = stateHash;

  if (recorder && !recorder->Save(*args.Get(cli::kRecord.name))) return 1;
  if (!tally.CommitTrace()) return 1;
  std::printf("%s\n", summary.dump().c_str());
  // A replay that ended before its first frame has no registry yet.
  return PlayedStatus(r, matchTime, outcome, stateHash, session->Game().SaveSvc.Get(), engine::Log::ErrorCount() - errorsBefore);
}

}  // namespace sim
