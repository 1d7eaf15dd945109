#include "apps/harness/MatchRecorder.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/platform/Storage.h"
#include "engine/platform/PointerEvents.h"
#include "apps/harness/StateHash.h"

namespace game {
namespace {

std::string Pair(const engine::Vec2& v) { return nlohmann::json::array({v.x, v.y}).dump(); }

}  // namespace

MatchRecorder::MatchRecorder(uint64_t seed) { text = nlohmann::json({{"seed", seed}}).dump() + "\n"; }

MatchRecorder::MatchRecorder(uint64_t seed, const Boot& boot) {
  // A window that began minimised (0 x 0) still writes a size the replay takes; its first real size
  // follows as a change.
  const auto side = [](int pixels) { return std::clamp(pixels, 1, kMaxScreenSide); };
  screen = std::pair(side(boot.screenWidth), side(boot.screenHeight));
  const nlohmann::ordered_json line = {
      {"seed", seed}, {"boot", {{"level", boot.savedLevel}, {"screen", {screen->first, screen->second}}}}};
  text = line.dump() + "\n";
}

void MatchRecorder::Screen(int width, int height) {
  if (!screen || *screen == std::pair(width, height)) return;
  // Nothing is seen or touched on a minimised window, and the game is paused meanwhile.
  if (width < 1 || height < 1 || width > kMaxScreenSide || height > kMaxScreenSide) return;
  WritePaused();  // the paused frames before ran on the old screen
  Line(Now(), "screen", nlohmann::json::array({width, height}).dump());
  screen = std::pair(width, height);
}

void MatchRecorder::WritePaused() {
  if (pausedFrames == 0) return;
  Line(Now(), "paused", std::to_string(pausedFrames));
  pausedFrames = 0;
}

void MatchRecorder::LevelLoaded(std::optional<int> level) {
  WritePaused();
  Line(Now(), "load", level ? nlohmann::json(*level).dump() : "\"file\"");
}

void MatchRecorder::End(const std::string& outcome, uint64_t stateHash) {
  WritePaused();
  Line(Now(), "end", nlohmann::ordered_json({{"outcome", outcome}, {"stateHash", StateHashText(stateHash)}}).dump());
}

std::string MatchRecorder::EndedNow(const std::string& outcome, uint64_t stateHash) const {
  MatchRecorder ended = *this;
  ended.End(outcome, stateHash);
  return ended.text;
}

void MatchRecorder::Line(double now, const char* action, const std::string& value) {
  text += "{\"t\":" + nlohmann::json(now).dump() + ",\"" + action + "\":" + value + "}\n";
}

double MatchRecorder::Now() const {
  return frameTime ? since + static_cast<double>(framesSince) * static_cast<double>(*frameTime)
                   : since + static_cast<double>(framesSince) / 60.0;
}

void MatchRecorder::WritePointer(double now, const engine::PointerState& p) {
  namespace events = engine::pointer_events;
  const std::string at = "{\"screen\":" + Pair(p.position) + "}";
  auto down = [&] {
    Line(now, "press", at);
    events::Down(replayed, p.position);
  };
  auto up = [&] {
    Line(now, "release", at);
    events::Up(replayed, p.position);
  };
  events::BeginFrame(replayed);
  // A frame may hold a whole tap, or a release and a new press.
  if (p.pressedThisFrame && p.releasedThisFrame) {
    if (replayed.held) {
      up();
      down();
    } else {
      down();
      up();
    }
  } else if (p.pressedThisFrame) {
    down();
  }
  if (p.held != replayed.held) p.held ? down() : up();
  // Last, since a press forgets the movement before it.
  if (p.delta != engine::Vec2(0) || p.position != replayed.position) {
    Line(now, "drag", "{\"screen\":" + Pair(p.position) + ",\"delta\":" + Pair(p.delta) + "}");
    events::Move(replayed, p.position, p.delta);
  }
  if (p.scroll != engine::Vec2(0)) {
    Line(now, "scroll", Pair(p.scroll));
    events::Scroll(replayed, p.scroll);
  }
}

void MatchRecorder::Frame(float length, const engine::PointerState& pointer) {
  const double now = Now();
  if (length == 0) {  // the game's clock stood still: no time passes, but the pointer may have moved
    const bool still = !pointer.pressedThisFrame && !pointer.releasedThisFrame && pointer.held == replayed.held &&
                       pointer.delta == engine::Vec2(0) && pointer.position == replayed.position &&
                       pointer.scroll == engine::Vec2(0);
    if (!still) {  // its events go before the paused frames they begin
      WritePaused();
      WritePointer(now, pointer);
    }
    ++pausedFrames;
    return;
  }
  WritePaused();
  // 1/60 s is what a replay runs at unless told otherwise: a match at that rate writes no frame times.
  if (length != frameTime.value_or(kDefaultFrameTime)) {
    Line(now, "frameTime", nlohmann::json(length).dump());
    frameTime = length;
    since = now;
    framesSince = 0;
  }
  ++framesSince;
  WritePointer(now, pointer);
}

bool MatchRecorder::Save(const std::string& file) const {
  std::string error;
  if (engine::WriteFileAtomic(file, text, &error)) return true;
  engine::Log::Error(file + ": the match recording cannot be written (" + error + ")");
  return false;
}

}  // namespace game
