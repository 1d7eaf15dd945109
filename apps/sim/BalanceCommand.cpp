// sim balance: how the shipped levels play. For each level and seed, three kinds of match from a
// freshly booted game: the greedy bot and the novice bot on the human side, a human who does nothing, and on symmetric
// levels the computer player's own rule on the human side against the computer player.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "apps/sim/Bot.h"
#include "apps/sim/Commands.h"
#include "apps/sim/MatchDriver.h"
#include "apps/sim/SimGame.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "game/config/LevelData.h"
#include "game/level/Level.h"
#include "game/level/LevelReader.h"
#include "game/level/LevelSys.h"
#include "game/shell/PathDefine.h"

namespace sim {
namespace {

// An absolute tolerance: 2.0 and 2.005 count as the same, 2.0 and 2.02 do not.
constexpr float kSame = 0.01f;

bool Near(float a, float b) { return std::fabs(a - b) < kSame; }

// Two buildings that a mirror of the map swaps: mirrored position, same numbers.
bool Twins(const game::BuildingData& a, const game::BuildingData& b, engine::Vec2 mirror) {
  // mirror holds a sign for each axis, with its y applied to z: under (1, -1) a building at x 3, z
  // 4 needs its twin at x 3, z -4.
  return Near(a.P.x * mirror.x, b.P.x) && Near(a.P.z * mirror.y, b.P.z) && a.L == b.L && a.ML == b.ML && a.CBI == b.CBI;
}
bool Twins(const game::HouseData& a, const game::HouseData& b, engine::Vec2 mirror) {
  // The cast picks the BuildingData overload; without it this function would call itself without
  // end.
  return Twins(static_cast<const game::BuildingData&>(a), b, mirror) && a.WT == b.WT && Near(a.WS, b.WS) &&
         Near(a.CWC, b.CWC) && Near(a.SC, b.SC) && Near(a.GL, b.GL);
}
bool Twins(const game::TowerData& a, const game::TowerData& b, engine::Vec2 mirror) {
  // The cast selects the shared building comparison, as for houses.
  return Twins(static_cast<const game::BuildingData&>(a), b, mirror) && Near(a.AD, b.AD) && Near(a.AR, b.AR) &&
         Near(a.SUpL, b.SUpL) && Near(a.RUpL, b.RUpL) && Near(a.BS, b.BS);
}

// Every element of from has its own mirrored twin in to.
template <class T>
bool MirrorsOnto(const std::vector<T>& from, const std::vector<T>& to, engine::Vec2 mirror) {
  // Equal sizes together with the used marks make the pairing one to one: two buildings on the
  // same spot cannot both claim a single twin.
  if (from.size() != to.size()) return false;
  std::vector<bool> used(to.size(), false);
  for (const T& a : from) {
    bool found = false;
    for (size_t i = 0; i < to.size() && !found; ++i)
      if (!used[i] && Twins(a, to[i], mirror)) used[i] = found = true;
    if (!found) return false;
  }
  return true;
}

// The shown obstacle parts as (part index, x, z).
struct Part {
  // The part's place within its own obstacle, not within the list ShownParts returns.
  size_t index;
  float x, z;
};
std::vector<Part> ShownParts(const game::LevelData& d) {
  std::vector<Part> parts;
  // The index stops at the shorter of the two lists, so a part without an entry in both is left
  // out.
  for (const auto& o : d.Obst)
    for (size_t i = 0; i < o.OCP.size() && i < o.S.size(); ++i)
      if (o.S[i]) parts.push_back({i, o.OCP[i].x, o.OCP[i].z});
  return parts;
}

// One computer player whose buildings are the human's mirrored (across the middle line, z to -z,
// or through the centre, x and z to -x and -z), with the neutral buildings and the shown obstacle
// parts each mapped onto their own kind by the same mirror. Part rotations are not compared.
bool Symmetric(const game::LevelData& d) {
  if (d.AI.size() != 1) return false;
  const auto parts = ShownParts(d);
  // One mirror has to fit everything. If houses match only across the line and towers only through
  // the centre, neither pass succeeds.
  for (const engine::Vec2 mirror : {engine::Vec2(1, -1), engine::Vec2(-1, -1)}) {
    if (!MirrorsOnto(d.Player.H, d.AI[0].H, mirror) || !MirrorsOnto(d.Player.T, d.AI[0].T, mirror)) continue;
    // The neutral list is compared with itself, so a building on the mirror's axis is its own
    // twin: x 3, z 0 maps to itself when z is flipped.
    if (d.Nplayer && (!MirrorsOnto(d.Nplayer->H, d.Nplayer->H, mirror) || !MirrorsOnto(d.Nplayer->T, d.Nplayer->T, mirror)))
      continue;
    bool partsMirror = true;
    for (const Part& p : parts) {
      // The index must agree too, so a different part at the mirrored spot is no twin. As with
      // neutral buildings, a part on the axis matches itself.
      const bool twin = std::any_of(parts.begin(), parts.end(), [&](const Part& q) {
        return q.index == p.index && Near(p.x * mirror.x, q.x) && Near(p.z * mirror.y, q.z);
      });
      partsMirror = partsMirror && twin;
    }
    if (partsMirror) return true;
  }
  return false;
}

// The outcomes told apart here are "win", "fail" and "error"; "none" is the value before a match
// has run. errors counts what was logged during the match.
struct Result {
  std::string outcome = "none";
  double time = 0;
  long errors = 0;
};

// The values double as column indexes into row in Balance: Bot 0, Idle 1, ComputerRule 2, Novice
// 3. Reordering them means changing the table print there.
enum class Kind { Bot, Idle, ComputerRule, Novice };
const char* KindName(Kind k) {
  return k == Kind::Bot ? "bot" : k == Kind::Idle ? "idle" : k == Kind::ComputerRule ? "ai" : "novice";
}

// The child process reads the settings from its copy; result is filled in the parent by RunAll,
// from what comes through the pipe.
struct Job {
  int level;
  int seed;
  Kind kind;
  double limit;  // match seconds at most
  Result result;
};

// One match in this process: boot, load the level from the start window, press start, play.
Result PlayOne(const Args& args, const Job& job) {
  Result r;
  // A forked child starts with the parent's count, so only the difference belongs to this match.
  // It is taken before booting so that boot errors count as well.
  const long errorsBefore = engine::Log::ErrorCount();
  auto session = BootGame(std::nullopt, static_cast<uint64_t>(job.seed), args.Get("--assets"));
  game::Level* level = session ? LoadLevelFromStart(*session, job.level) : nullptr;
  // A null level covers a failed boot too, and the test comes first so that session is not used in
  // that case.
  if (!level || !PressStart(session->Game())) {
    r.outcome = "error";
    return r;
  }
  // An idle match gets no bot at all, so options.bot is null. The options hold a bare pointer, so
  // bot must stay alive until RunMatch returns.
  std::unique_ptr<Bot> bot = job.kind == Kind::Bot            ? MakeBot("greedy")
                             : job.kind == Kind::Novice       ? MakeBot("novice")
                             : job.kind == Kind::ComputerRule ? MakeBot("ai")
                                                              : nullptr;
  MatchOptions options;
  options.bot = bot.get();
  options.limit = job.limit;
  const MatchResult m = RunMatch(*session, level, options);
  r.outcome = m.outcome;
  r.time = m.time;
  r.errors = engine::Log::ErrorCount() - errorsBefore;
  return r;
}

// Runs the jobs in up to `parallel` child processes (each boots its own game, so nothing is shared)
// and collects one line per job from its pipe.
bool RunAll(const Args& args, std::vector<Job>& jobs, int parallel) {
  // fd is the read end of the child's pipe, and job is an index into jobs.
  struct Running {
    pid_t pid;
    int fd;
    size_t job;
  };
  // Kept in start order, which is also job order. parallel must be at least 1, or running.front()
  // below would be called on an empty list; Balance checks this.
  std::vector<Running> running;
  size_t next = 0;
  bool ok = true;
  auto collect = [&](const Running& r) {
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(r.fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    // The pipe is read to its end before waiting for the child. Waiting first could hang if a
    // child were blocked writing to a full pipe.
    close(r.fd);
    int status = 0;
    waitpid(r.pid, &status, 0);
    // With exceptions turned off, broken or empty text gives a discarded value, which is not an
    // object and so ends up as an error below.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    Result& out = jobs[r.job].result;
    // A match counts only if the child exited by itself with 0 and sent an object. A crash marks
    // that one job as an error and the rest still run.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !j.is_object()) {
      out.outcome = "error";
      ok = false;
      return;
    }
    // A missing outcome also reads as "error", so an incomplete line cannot pass for a played
    // match.
    out.outcome = j.value("outcome", "error");
    out.time = j.value("time", 0.0);
    out.errors = j.value("errors", 0L);
    if (out.outcome == "error" || out.errors > 0) ok = false;
  };
  // Fills the free places, collects one child, then fills again. With 5 jobs and parallel 2, jobs
  // 0 and 1 start, and job 2 starts once job 0 is collected.
  while (next < jobs.size() || !running.empty()) {
    while (next < jobs.size() && static_cast<int>(running.size()) < parallel) {
      int fds[2];
      if (pipe(fds) != 0) return false;
      // Text still waiting in the stdio buffers would be copied into the child and could be
      // printed twice.
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
      }
      if (pid == 0) {
        close(fds[0]);
        // The child works on its own copy of jobs, so storing the result there would not reach the
        // parent; it has to be sent as text.
        const Result r = PlayOne(args, jobs[next]);
        const std::string line =
            nlohmann::json{{"outcome", r.outcome}, {"time", r.time}, {"errors", r.errors}}.dump();
        const ssize_t written = write(fds[1], line.data(), line.size());
        close(fds[1]);
        // _exit leaves out the exit handlers and buffered output inherited from the parent. A
        // short write gives status 1, which collect turns into an error.
        _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 1);
      }
      // The read in collect ends only when no write end is open, so the parent must drop its own.
      // Doing it before the next fork also keeps later children from inheriting it.
      close(fds[1]);
      // next moves on only in the parent, after the child has its copy of the old value.
      running.push_back({pid, fds[0], next++});
    }
    // The oldest first: the table is the same whatever the finishing order.
    collect(running.front());
    // Frees a place, so the loop can start the next job.
    running.erase(running.begin());
  }
  return ok;
}

// Takes a copy because it sorts. 3, 9, 5 gives 5; 3, 9, 5, 7 gives 0.5 * (5 + 7) = 6. An empty
// list gives NaN, which is printed as "-" and becomes null in the JSON.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool ParseLevels(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  const std::string a = text.substr(0, dash), b = dash == std::string::npos ? a : text.substr(dash + 1);
  // Level numbers are one or two digits: anything longer is out of range, never an overflow.
  if (!cli::IsPlainInteger(a) || !cli::IsPlainInteger(b) || a[0] == '-' || b[0] == '-' || a.size() > 2 || b.size() > 2)
    return false;
  first = std::stoi(a);
  last = std::stoi(b);
  return first >= 1 && last >= first && last <= game::Constant::MaxLevel;
}

// Gives for instance "win 87s", followed by " ERR" if the match logged errors. A failed run has no
// meaningful time and shows the bare word.
std::string Cell(const Result& r) {
  if (r.outcome == "error") return "error";
  char text[32];
  std::snprintf(text, sizeof text, "%s %.0fs%s", r.outcome.c_str(), r.time, r.errors ? " ERR" : "");
  return text;
}

// Every match must end: of the bots' matches (greedy and novice) at least this share end within the
// first span, and none runs past the second. Checked only when matches may run that long.
constexpr double kEndWithinSeconds = 300;
constexpr double kEndShare = 0.95;
constexpr double kStalemateSeconds = 600;

struct Ending {
  bool checked = false;  // the matches could run to kStalemateSeconds
  int matches = 0, endedWithin = 0;
  std::vector<const Job*> unended;  // no outcome at the limit
  bool Ok() const {
    return !checked || (unended.empty() && endedWithin >= static_cast<int>(std::ceil(kEndShare * matches)));
  }
};

Ending CheckEnding(const std::vector<Job>& jobs, double limit) {
  Ending e;
  e.checked = limit >= kStalemateSeconds;
  for (const Job& j : jobs) {
    if (j.kind != Kind::Bot && j.kind != Kind::Novice) continue;
    ++e.matches;
    const bool ended = j.result.outcome == "win" || j.result.outcome == "fail";
    if (ended && j.result.time <= kEndWithinSeconds) ++e.endedWithin;
    if (!ended && j.result.outcome != "error") e.unended.push_back(&j);
  }
  return e;
}

std::string EndingSummary(const Ending& e, double limit) {
  char text[220];
  std::snprintf(text, sizeof text,
                "bots' matches ended within %.0f s: %d of %d (%.0f%% needed); without an outcome at %.0f s: %zu",
                kEndWithinSeconds, e.endedWithin, e.matches, kEndShare * 100, limit, e.unended.size());
  return text;
}

nlohmann::ordered_json EndingJson(const Ending& e) {
  nlohmann::ordered_json j;
  j["checked"] = e.checked;
  j["matches"] = e.matches;
  j["endedWithin"] = e.endedWithin;
  j["endedWithinSeconds"] = kEndWithinSeconds;
  j["unended"] = nlohmann::ordered_json::array();
  for (const Job* job : e.unended) j["unended"].push_back({{"level", job->level}, {"seed", job->seed}, {"player", KindName(job->kind)}});
  j["ok"] = e.Ok();
  return j;
}

// One message per match that did not end, then the verdict; or why no verdict could be given.
void ReportEnding(const Ending& e, double limit) {
  if (!e.checked) {
    std::fprintf(stderr, "sim balance: matches of %.0f s cannot show that every match ends; that check needs --seconds %.0f\n",
                 limit, kStalemateSeconds);
    return;
  }
  if (e.Ok()) return;
  for (const Job* j : e.unended)
    std::fprintf(stderr, "sim balance: stalemate: level %d, seed %d, %s bot: no outcome after %.0f s\n", j->level, j->seed,
                 j->kind == Kind::Bot ? "greedy" : "novice", j->result.time);
  std::fprintf(stderr, "sim balance: not every match ends: %s\n", EndingSummary(e, limit).c_str());
}

std::string Seconds(double s) {
  if (std::isnan(s)) return "-";
  char text[16];
  std::snprintf(text, sizeof text, "%.0f", s);
  return text;
}

// What the command line asks for.
struct BalanceOptions {
  int first = 1, last = game::Constant::MaxLevel;
  int seedCount = 10;
  double limit = kStalemateSeconds, idleLimit = 1200.0;
  int parallel = 1;
};

// The options checked; the exit status of a refusal, its message printed.
std::optional<int> ReadBalanceOptions(const Args& args, BalanceOptions& o) {
  std::string error;
  const auto seeds = args.GetInt(kSeeds, error);
  const auto seconds = args.GetFloat(kSeconds, error);
  const auto idleSeconds = args.GetFloat(kIdleSeconds, error);
  const auto jobsFlag = args.GetInt(kJobs, error);
  if (auto levels = args.Get("--levels"); error.empty() && levels && !ParseLevels(*levels, o.first, o.last)) {
    error = "--levels wants N or A-B with 1 <= A <= B <= " + std::to_string(game::Constant::MaxLevel) + ", not \"" +
            *levels + "\"";
  }
  if (error.empty() && seeds && *seeds < 1) error = "--seeds must be at least 1";
  if (error.empty() && seconds && *seconds <= 0) error = "--seconds must be above 0";
  if (error.empty() && idleSeconds && *idleSeconds <= 0) error = "--idle-seconds must be above 0";
  if (error.empty() && jobsFlag && *jobsFlag < 1) error = "--jobs must be at least 1";
  if (!error.empty()) {
    std::fprintf(stderr, "sim balance: %s\n", error.c_str());
    return 2;
  }
  o.seedCount = static_cast<int>(seeds.value_or(10));
  o.limit = seconds.value_or(kStalemateSeconds);
  // Whether a human who does nothing loses at all is the question, so that match may run longer.
  o.idleLimit = idleSeconds.value_or(1200.0);
  o.parallel = static_cast<int>(jobsFlag.value_or(1));
  return std::nullopt;
}

// Which levels are symmetric (indexed by level number), read from their descriptions through a booted
// game's store; nothing when the game does not boot.
std::optional<std::vector<bool>> SymmetricLevels(const Args& args, int first, int last) {
  std::vector<bool> symmetric(static_cast<size_t>(last + 1), false);
  auto session = BootGame(std::nullopt, 1, args.Get("--assets"));
  if (!session || !session->Game().LevelSys->LevelSetting) return std::nullopt;
  const auto& configs = session->Game().LevelSys->LevelSetting->levelConfigs;
  for (int n = first; n <= last; ++n) {
    if (static_cast<size_t>(n) > configs.size()) break;
    const std::string& path = configs[static_cast<size_t>(n - 1)].LevelCfg;
    auto text = session->App().GetStore().LoadText(path);
    auto data = text ? game::ReadLevelData(*text, path) : std::optional<game::LevelData>();
    symmetric[static_cast<size_t>(n)] = data && Symmetric(*data);
  }
  return symmetric;
}

nlohmann::ordered_json OrNull(double v) { return std::isnan(v) ? nlohmann::ordered_json() : nlohmann::ordered_json(v); }

// One level's matches added up: its rows of the table, its line of medians and its part of the report.
class LevelSummary {
 public:
  LevelSummary(int level, bool symmetric) : n(level), symmetric(symmetric) {
    json["level"] = n;
    json["symmetric"] = symmetric;
    json["matches"] = nlohmann::ordered_json::array();
  }

  // The jobs of one seed: one row of the table.
  std::string AddSeed(int seed, const std::vector<Job>& jobs) {
    std::string row[4] = {"", "", "", ""};
    for (const Job& j : jobs) {
      if (j.level != n || j.seed != seed) continue;
      Add(seed, j);
      row[static_cast<int>(j.kind)] = Cell(j.result);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%5d %4d  %-12s %-12s %-12s %s\n", n, seed, row[0].c_str(), row[3].c_str(),
                  row[1].c_str(), row[2].empty() ? "-" : row[2].c_str());
    return line;
  }

  // The line of medians; the level's report takes them too.
  std::string Medians(int seedCount) {
    const double botMedian = Median(botWinTimes), noviceMedian = Median(noviceWinTimes), idleMedian = Median(idleTimes);
    nlohmann::ordered_json m;
    m["botWins"] = botWins;
    m["botMedianWinTime"] = OrNull(botMedian);
    m["noviceWins"] = noviceWins;
    m["noviceMedianWinTime"] = OrNull(noviceMedian);
    m["botLongestTime"] = botLongest;
    m["noviceLongestTime"] = noviceLongest;
    m["idleFails"] = idleFails;
    m["idleMedianTime"] = OrNull(idleMedian);
    if (symmetric) m["ai"] = {{"win", aiWins}, {"fail", aiFails}, {"none", aiNone}};
    json["medians"] = m;
    char line[260];
    const std::string ai = symmetric ? std::to_string(aiWins) + "/" + std::to_string(aiFails) + "/" + std::to_string(aiNone)
                                     : "- (not symmetric)";
    std::snprintf(line, sizeof line, "%5d  %4d/%-3d  %12s  %9s  %7d/%-3d  %15s  %9s  %6d/%-3d  %13s  %s\n", n, botWins,
                  seedCount, Seconds(botMedian).c_str(), Seconds(botLongest).c_str(), noviceWins, seedCount,
                  Seconds(noviceMedian).c_str(), Seconds(noviceLongest).c_str(), idleFails, seedCount,
                  Seconds(idleMedian).c_str(), ai.c_str());
    return line;
  }

  const nlohmann::ordered_json& Json() const { return json; }

 private:
  void Add(int seed, const Job& j) {
    json["matches"].push_back({{"seed", seed}, {"player", KindName(j.kind)}, {"outcome", j.result.outcome},
                               {"time", j.result.time}, {"errors", j.result.errors}});
    const bool win = j.result.outcome == "win", fail = j.result.outcome == "fail";
    if (j.kind == Kind::Bot) botLongest = std::max(botLongest, j.result.time);
    if (j.kind == Kind::Novice) noviceLongest = std::max(noviceLongest, j.result.time);
    if (j.kind == Kind::Bot && win) {
      ++botWins;
      botWinTimes.push_back(j.result.time);
    }
    if (j.kind == Kind::Novice && win) {
      ++noviceWins;
      noviceWinTimes.push_back(j.result.time);
    }
    if (j.kind == Kind::Idle && j.result.outcome != "error") {
      idleFails += fail;
      idleTimes.push_back(j.result.time);
    }
    if (j.kind == Kind::ComputerRule) (win ? aiWins : fail ? aiFails : aiNone)++;
  }

  int n;
  bool symmetric;
  nlohmann::ordered_json json;
  std::vector<double> botWinTimes, noviceWinTimes, idleTimes;
  double botLongest = 0, noviceLongest = 0;
  int botWins = 0, noviceWins = 0, idleFails = 0, aiWins = 0, aiFails = 0, aiNone = 0;
};

}  // namespace

int Balance(const Args& args) {
  BalanceOptions o;
  if (auto status = ReadBalanceOptions(args, o)) return *status;
  const auto symmetric = SymmetricLevels(args, o.first, o.last);
  if (!symmetric) {
    std::fprintf(stderr, "sim balance: the game does not boot\n");
    return 1;
  }

  std::vector<Job> jobs;
  for (int n = o.first; n <= o.last; ++n)
    for (int seed = 1; seed <= o.seedCount; ++seed)
      for (Kind kind : {Kind::Bot, Kind::Idle, Kind::ComputerRule, Kind::Novice})
        if (kind != Kind::ComputerRule || (*symmetric)[static_cast<size_t>(n)])
          jobs.push_back({n, seed, kind, kind == Kind::Idle ? o.idleLimit : o.limit, {}});
  const bool ok = RunAll(args, jobs, o.parallel);

  nlohmann::ordered_json report;
  report["seconds"] = o.limit;
  report["idleSeconds"] = o.idleLimit;
  report["seeds"] = o.seedCount;
  report["levels"] = nlohmann::ordered_json::array();
  std::string table = "level seed  bot          novice       idle         ai\n";
  std::string medians =
      "level  bot wins  bot median s  longest s  novice wins  novice median s  longest s  idle fails  idle median s  ai (human "
      "side) win/fail/none\n";
  for (int n = o.first; n <= o.last; ++n) {
    LevelSummary level(n, (*symmetric)[static_cast<size_t>(n)]);
    for (int seed = 1; seed <= o.seedCount; ++seed) table += level.AddSeed(seed, jobs);
    medians += level.Medians(o.seedCount);
    report["levels"].push_back(level.Json());
  }
  report["complete"] = ok;
  const Ending ending = CheckEnding(jobs, o.limit);
  report["ending"] = EndingJson(ending);
  if (args.Has("--json")) {
    std::printf("%s\n", report.dump().c_str());
  } else {
    std::printf("%s\n%s\n%s\n", table.c_str(), medians.c_str(), EndingSummary(ending, o.limit).c_str());
  }
  if (!ok) std::fprintf(stderr, "sim balance: some matches failed to run or logged errors (see \"error\" cells)\n");
  ReportEnding(ending, o.limit);
  return ok && ending.Ok() ? 0 : 1;
}

}  // namespace sim
