/*
 * Turns the text of a pointer script, one JSON object per line, into a list of steps, or into one
 * error that names the source and the line. ReadScript sends a line holding "seed" to ReadSeedLine
 * and other lines to ReadActionLine, which picks the reader of each member from kActions.
 * ScriptState carries what earlier lines have set into the checks of later ones, so lines must be
 * read in order. A reader that refuses a value returns false with a reason, its callers put the
 * member's name in front, and the first fault ends the reading. CheckBuildings is a separate pass,
 * since it needs the building count of a loaded level.
 */
#include "apps/sim/Script.h"

#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/Reflect.h"

namespace sim {
namespace {

// A pair of finite numbers within the screen's reach.
std::optional<engine::Vec2> ReadScreenPair(const nlohmann::json& j) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return std::nullopt;
  const engine::Vec2 v(j[0].get<float>(), j[1].get<float>());
  // Tests the floats that will be stored, not the JSON numbers, so a value that does not survive
  // the narrowing is refused too.
  for (const float c : {v.x, v.y})
    if (!std::isfinite(c) || std::abs(c) > kMaxScriptScreenReach) return std::nullopt;
  return v;
}

const std::string& ScreenPairRule() {
  static const std::string rule = "[x, y] in pixels, each at most " + std::to_string(static_cast<int>(kMaxScriptScreenReach)) +
                                  " from 0";
  return rule;
}

// {"screen":[x,y]}, and on a drag optionally "delta":[dx,dy].
bool ReadScreenTarget(const nlohmann::json& j, bool drag, Target& out, std::string& why) {
  // Set before the checks so that each early return has its message. It stays set on success as
  // well, so callers read it only after false.
  why = std::string("expected {\"screen\":[x, y]") + (drag ? ", optionally with \"delta\":[dx, dy]," : "") +
        " with " + ScreenPairRule();
  // The exact member count refuses strangers: a drag with "delta" must have 2 members, anything
  // else 1. A press with "delta" has 2 where 1 is expected, so the delta below is only ever read
  // for a drag.
  if (!j.contains("screen") || j.size() != (drag && j.contains("delta") ? 2u : 1u)) return false;
  out.screen = ReadScreenPair(j["screen"]);
  if (j.contains("delta") && !(out.delta = ReadScreenPair(j["delta"]))) return false;
  return out.screen.has_value();
}

// The JSON type chooses the meaning: an object is a screen point, an integer a building, an array
// of two numbers a ground point. So 3 is building 3 and [3, 0] is a place on the ground.
bool ReadTarget(const nlohmann::json& j, bool drag, Target& out, std::string& why) {
  if (j.is_object()) return ReadScreenTarget(j, drag, out, why);
  if (j.is_number_integer()) {
    // Not compared with the level here, as no building count is known yet; CheckBuildings does
    // that later.
    out.building = j.get<int>();
    return true;
  }
  if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
    out.ground = engine::Vec2(j[0].get<float>(), j[1].get<float>());
    // Ground points need only be finite; the reach limit applies to screen pairs. A pair that
    // fails falls through to the message below.
    if (std::isfinite(out.ground.x) && std::isfinite(out.ground.y)) return true;
  }
  why = "expected a building index, a ground point [x, z] or a screen point {\"screen\":[x, y]}";
  return false;
}

const std::string& ScreenSizeRule() {
  static const std::string rule = "W, H from 1 to " + std::to_string(kMaxScriptScreenSide) + " pixels";
  return rule;
}

// A screen's size, [W,H].
bool ReadScreenSize(const nlohmann::json& screen, int& width, int& height) {
  if (!screen.is_array() || screen.size() != 2) return false;
  // Only whole numbers without a sign pass, and they are compared as 64-bit values, so a huge side
  // is refused before it is narrowed to int.
  for (const auto& side : screen)
    if (!side.is_number_unsigned() || side.get<uint64_t>() < 1 || side.get<uint64_t>() > kMaxScriptScreenSide) return false;
  width = screen[0].get<int>();
  height = screen[1].get<int>();
  return true;
}

bool ReadBoot(const nlohmann::json& j, BootState& out, std::string& why) {
  why = "expected {\"level\":L,\"screen\":[W,H]} with L a saved level number and " + ScreenSizeRule();
  if (!j.is_object() || j.size() != 2 || !j.contains("level") || !j.contains("screen")) return false;
  const nlohmann::json& level = j["level"];
  // Read by sign, so that no unsigned number wraps round into the range.
  const bool levelFits = level.is_number_unsigned() ? level.get<uint64_t>() <= INT32_MAX
                                                    : level.is_number_integer() && level.get<int64_t>() >= INT32_MIN;
  if (!levelFits || !ReadScreenSize(j["screen"], out.width, out.height)) return false;
  // Both branches above have confined the level to 32 bits, negative numbers included, so this
  // cast loses nothing.
  out.level = static_cast<int32_t>(level.get<int64_t>());
  return true;
}

bool ReadLoad(const nlohmann::json& j, Step& step, std::string& why) {
  step.kind = Step::Kind::Load;
  // No number is stored for "file"; when the step is carried out, a load without a number takes
  // the level description given with --level-file.
  if (j == "file") return true;
  if (j.is_number_unsigned() && j.get<uint64_t>() >= 1 && j.get<uint64_t>() <= game::Constant::MaxLevel) {
    step.loadLevel = j.get<int>();
    return true;
  }
  why = "expected a level number from 1 to " + std::to_string(game::Constant::MaxLevel) + " or \"file\"";
  return false;
}

bool ReadEnd(const nlohmann::json& j, Step& step, std::string& why) {
  step.kind = Step::Kind::End;
  why = "expected {\"outcome\":\"win\"|\"fail\"|\"none\",\"stateHash\":16 hexadecimal digits}";
  if (!j.is_object() || j.size() != 2 || !j.contains("outcome") || !j.contains("stateHash")) return false;
  const nlohmann::json& outcome = j["outcome"];
  const nlohmann::json& hash = j["stateHash"];
  // A JSON value of another type simply compares unequal to these words, so past this line the
  // outcome is known to be a string.
  if (outcome != "win" && outcome != "fail" && outcome != "none") return false;
  // Capitals are refused because the replay's hash is compared with this one as text, where "AB"
  // and "ab" would differ. The type test must come first, since get<std::string>() throws on other
  // types.
  if (!hash.is_string() || hash.get<std::string>().size() != 16 ||
      hash.get<std::string>().find_first_not_of("0123456789abcdef") != std::string::npos)
    return false;
  step.outcome = outcome.get<std::string>();
  step.stateHash = hash.get<std::string>();
  return true;
}

// Which points the script's pointer lines name: the two kinds are carried out differently.
enum class Points { Unknown, Screen, World };

// What the lines read so far have set, which rules the lines after them.
struct ScriptState {
  // Time of the latest action line; the next may repeat it but not go below it.
  double last = 0;
  bool fromBoot = false, ended = false;
  // Paused frames used up by all lines so far, counted against one limit for the whole script.
  int64_t pausedTotal = 0;
  Points points = Points::Unknown;
};

// One action of a line as its reader leaves it: the step it fills, what it points at, its fault.
struct LineAction {
  Step& step;
  ScriptState& state;
  // Stays empty for an action that points at nothing, which then fits either kind of script.
  std::optional<Points> named;
  std::string fault;
};

bool ReadPointer(const std::string& key, const nlohmann::json& v, LineAction& a) {
  a.step.kind = key == "press" ? Step::Kind::Press : Step::Kind::Drag;
  std::string why;
  if (!ReadTarget(v, key == "drag", a.step.target, why)) {
    a.fault = "\"" + key + "\": " + why;
    return false;
  }
  // Building indices are checked against the level only when the command line loads it before the
  // match. A recording from the first frame skips that step, so an index in it would go unchecked.
  if (a.state.fromBoot && a.step.target.building) {
    a.fault = "\"" + key + "\": a recording from the first frame points at screen or ground points only";
    return false;
  }
  a.named = a.step.target.screen ? Points::Screen : Points::World;
  return true;
}

bool ReadRelease(const std::string&, const nlohmann::json& v, LineAction& a) {
  std::string why;
  // A plain true lifts the pointer where it is and names no kind of point, so it suits both kinds
  // of script. A screen point is read as for a press, without "delta".
  if (v != true && !ReadScreenTarget(v, false, a.step.target, why)) {
    a.fault = "\"release\" must be true or a screen point: " + why;
    return false;
  }
  a.step.kind = Step::Kind::Release;
  if (a.step.target.screen) a.named = Points::Screen;
  return true;
}

bool ReadScroll(const std::string&, const nlohmann::json& v, LineAction& a) {
  const auto amount = ReadScreenPair(v);
  if (!amount) {
    a.fault = "\"scroll\": expected " + ScreenPairRule();
    return false;
  }
  a.step.kind = Step::Kind::Scroll;
  a.step.scroll = *amount;
  // Scrolling counts as a screen event, so a script that points at buildings or ground points
  // cannot scroll.
  a.named = Points::Screen;
  return true;
}

bool ReadFrameTime(const std::string&, const nlohmann::json& v, LineAction& a) {
  // Compared as the float a frame carries: a frame capped at 0.1 s records 0.1f, a little above 0.1.
  if (!v.is_number() || !(v.get<float>() >= static_cast<float>(kMinScriptFrameTime) &&
                          v.get<float>() <= static_cast<float>(kMaxScriptFrameTime))) {
    a.fault = "\"frameTime\" must be from " + engine::NumberText(kMinScriptFrameTime) + " to " +
              engine::NumberText(kMaxScriptFrameTime) + " seconds";
    return false;
  }
  a.step.kind = Step::Kind::FrameTime;
  a.step.frameTime = v.get<float>();
  return true;
}

// As a line's own member "screen" is the window's new size; inside a press, drag or release the
// same word is a point.
bool ReadScreenChange(const std::string&, const nlohmann::json& v, LineAction& a) {
  if (!ReadScreenSize(v, a.step.screenWidth, a.step.screenHeight)) {
    a.fault = "\"screen\": expected [W,H] with " + ScreenSizeRule();
    return false;
  }
  a.step.kind = Step::Kind::Screen;
  return true;
}

bool ReadLoadAction(const std::string&, const nlohmann::json& v, LineAction& a) {
  std::string why;
  if (ReadLoad(v, a.step, why)) return true;
  a.fault = "\"load\": " + why;
  return false;
}

bool ReadPaused(const std::string&, const nlohmann::json& v, LineAction& a) {
  // Never negative, since the total grows only by amounts that fitted, so the cast to unsigned
  // below is sound. With a limit of 100 and 60 used, 40 is accepted and leaves 0, after which any
  // further pause is refused.
  const int64_t left = kMaxScriptPausedFrames - a.state.pausedTotal;
  if (!v.is_number_unsigned() || v.get<uint64_t>() < 1 || v.get<uint64_t>() > static_cast<uint64_t>(left)) {
    a.fault = "\"paused\" must be a number of frames from 1 to " + std::to_string(left) + " (a script pauses for " +
              std::to_string(kMaxScriptPausedFrames) + " frames in all)";
    return false;
  }
  a.state.pausedTotal += v.get<int64_t>();
  a.step.kind = Step::Kind::Paused;
  a.step.pausedFrames = v.get<long>();
  return true;
}

bool ReadEndAction(const std::string&, const nlohmann::json& v, LineAction& a) {
  std::string why;
  if (!ReadEnd(v, a.step, why)) {
    a.fault = "\"end\": " + why;
    return false;
  }
  // Makes ReadActionLine refuse every later action, which keeps the end as the last step, where
  // Play looks for it.
  a.state.ended = true;
  return true;
}

// The actions a line may hold, by key; the last four only in a recording from the first frame.
struct ActionKey {
  std::string_view key;
  bool bootOnly;
  bool (*read)(const std::string& key, const nlohmann::json& value, LineAction& action);
};
// The one list of actions: parsing and the text of OneActionRule both follow it, the latter in
// this order.
constexpr ActionKey kActions[] = {
    {"press", false, ReadPointer},   {"drag", false, ReadPointer},         {"release", false, ReadRelease},
    {"scroll", false, ReadScroll},   {"frameTime", false, ReadFrameTime},  {"screen", true, ReadScreenChange},
    {"load", true, ReadLoadAction},  {"paused", true, ReadPaused},         {"end", true, ReadEndAction},
};

const ActionKey* FindAction(std::string_view key) {
  for (const ActionKey& a : kActions)
    if (a.key == key) return &a;
  return nullptr;
}

// "exactly one of "press", ... per line", naming the actions this script may hold.
std::string OneActionRule(bool fromBoot) {
  std::string keys;
  for (const ActionKey& a : kActions)
    if (fromBoot || !a.bootOnly) keys += (keys.empty() ? "\"" : ", \"") + std::string(a.key) + "\"";
  return "exactly one of " + keys + " per line";
}

// The seed line: {"seed":K} or, from the first frame, {"seed":K,"boot":{...}}. The fault, or nothing.
std::optional<std::string> ReadSeedLine(const nlohmann::json& j, bool first, Step& step) {
  // First means before any other step; blank lines may precede it. This also refuses a second seed
  // line.
  if (!first) return "\"seed\" must come first";
  if (!j["seed"].is_number_unsigned() || j["seed"].get<uint64_t>() > kMaxScriptSeed)
    return "\"seed\" must be an integer from 0 to " + std::to_string(kMaxScriptSeed);
  step.kind = Step::Kind::Seed;
  step.seed = j["seed"].get<uint64_t>();
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.key() == "seed") continue;
    // A "t" is refused here too, as the seed line has no time.
    if (it.key() != "boot") return "unknown member \"" + it.key() + "\" beside \"seed\"";
    std::string why;
    // Filled in place, so a failed read leaves a half-set boot in the step; ReadScript then drops
    // the step with the whole script.
    if (!ReadBoot(it.value(), step.boot.emplace(), why)) return "\"boot\": " + why;
  }
  return std::nullopt;
}

// A line of one timed action: its time, then each member through its reader. The fault, or nothing.
std::optional<std::string> ReadActionLine(const nlohmann::json& j, ScriptState& state, Step& step) {
  if (state.ended) return "nothing may follow \"end\"";
  if (!j.contains("t") || !j["t"].is_number() || !std::isfinite(j["t"].get<double>()) || j["t"].get<double>() < 0)
    return "\"t\" must be a match time in seconds, 0 or more";
  step.t = j["t"].get<double>();
  // Equal times are allowed, so several actions can share a moment: after 2.0 another 2.0 passes
  // and 1.9 does not.
  if (step.t < state.last) return "time " + std::to_string(step.t) + " goes back before " + std::to_string(state.last);
  state.last = step.t;
  int actions = 0;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "t") continue;
    ++actions;
    const ActionKey* action = FindAction(key);
    if (!action || (action->bootOnly && !state.fromBoot))
      return "unknown member \"" + key + "\"" + (action ? " (only a recording from the first frame has it)" : "");
    // Made anew for each member, so no fault or kind of point carries over from the one before.
    LineAction read{step, state, std::nullopt, {}};
    if (!action->read(key, it.value(), read)) return read.fault;
    // The first action that names a point settles the kind for the whole script. After a press on
    // building 3, a release at a screen point is refused.
    if (read.named && state.points != Points::Unknown && *read.named != state.points)
      return "a script points at screen points or at buildings and ground points, not both";
    if (read.named) state.points = *read.named;
  }
  // Counted after the loop, so a faulty member is reported before a wrong number of them. A line
  // with only "t" counts 0 and gets the same rule as one with two actions.
  if (actions != 1) return OneActionRule(state.fromBoot);
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Step>> ReadScript(std::string_view text, const std::string& source, std::string& error) {
  std::vector<Step> steps;
  ScriptState state;
  int lineNo = 0;
  size_t start = 0;
  while (start <= text.size()) {
    // The last line needs no newline: find then gives npos and the minimum is the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Blank lines make no step but have been counted, so the numbers in errors match the file. The
    // \r lets files with Windows line ends pass.
    if (raw.find_first_not_of(" \t\r") == std::string_view::npos) {
      if (end == text.size()) break;
      continue;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which is
    // reported below like any other fault.
    const nlohmann::json j = nlohmann::json::parse(raw, nullptr, false);
    Step step;
    step.line = lineNo;
    std::optional<std::string> fault;
    if (j.is_discarded() || !j.is_object()) {
      fault = "not a JSON object";
    } else if (j.contains("seed")) {
      fault = ReadSeedLine(j, steps.empty(), step);
      state.fromBoot = step.boot.has_value();
    } else {
      fault = ReadActionLine(j, state, step);
    }
    if (fault) {
      error = source + ": line " + std::to_string(lineNo) + ": " + *fault;
      return std::nullopt;
    }
    steps.push_back(step);
    if (end == text.size()) break;
  }
  // Text without any steps gives an empty list, not a failure, so callers must test for that
  // before taking the first step.
  return steps;
}

bool CheckBuildings(const std::vector<Step>& steps, size_t buildingCount, const std::string& source, std::string& error) {
  for (const Step& s : steps) {
    // Only presses and drags can carry a building; a release reads nothing but a screen point.
    if ((s.kind != Step::Kind::Press && s.kind != Step::Kind::Drag) || !s.target.building) continue;
    const int i = *s.target.building;
    // Negative indices are caught before the cast to an unsigned type. With 5 buildings, 0 to 4
    // pass while -1 and 5 are refused.
    if (i < 0 || static_cast<size_t>(i) >= buildingCount) {
      error = source + ": line " + std::to_string(s.line) + ": building " + std::to_string(i) +
              " does not exist (the level has " + std::to_string(buildingCount) + ")";
      return false;
    }
  }
  return true;
}

}  // namespace sim
