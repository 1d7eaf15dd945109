/*
 * Turns the frames of a match into text lines, one JSON object each, gathered in memory until Save
 * writes them out. Frame drives it: it advances the match clock by counting frames and writes a
 * line only when the frame time or the pointer's state on the ground changes. Paused frames are
 * merely counted, and the count is written before whatever comes next, so the lines stay in the
 * order things happened.
 */
#include "game/shell/MatchRecorder.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "game/shell/StateHash.h"

namespace game {
namespace {

// Where the ray through a screen point meets the ground (y = 0); none when it runs parallel or away.
std::optional<engine::Vec2> GroundPoint(const engine::Camera& camera, const engine::Vec2& screen) {
  const engine::Ray ray = camera.ScreenPointToRay(screen);
  if (std::abs(ray.direction.y) < 1e-6f) return std::nullopt;
  // Solves origin.y + along * direction.y = 0: from height 10 with direction.y -0.5, along is 20.
  const float along = -ray.origin.y / ray.direction.y;
  if (along < 0) return std::nullopt;
  const engine::Vec3 hit = ray.origin + ray.direction * along;
  return engine::Vec2(hit.x, hit.z);
}

}  // namespace

MatchRecorder::MatchRecorder(uint64_t seed) { text = nlohmann::json({{"seed", seed}}).dump() + "\n"; }

MatchRecorder::MatchRecorder(uint64_t seed, const Boot& boot) {
  // The ordered type keeps seed ahead of boot; plain json would sort the keys and put boot first.
  const nlohmann::ordered_json line = {
      {"seed", seed},
      {"boot", {{"level", boot.savedLevel}, {"screen", {boot.screenWidth, boot.screenHeight}}}}};
  text = line.dump() + "\n";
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

// The value goes in as it is, so callers must pass finished JSON text, with strings already
// quoted.
void MatchRecorder::Line(double now, const char* action, const std::string& value) {
  text += "{\"t\":" + nlohmann::json(now).dump() + ",\"" + action + "\":" + value + "}\n";
}

// Multiplies a frame count instead of summing lengths, so rounding does not build up: 90 default
// frames after since = 0 give 1.5.
double MatchRecorder::Now() const {
  return frameTime ? since + static_cast<double>(framesSince) * static_cast<double>(*frameTime)
                   : since + static_cast<double>(framesSince) / 60.0;
}

void MatchRecorder::Frame(float length, const engine::PointerState& pointer, const engine::Camera* camera) {
  if (length == 0) {  // the game's clock stood still: no time, and no input reaches a paused game
    ++pausedFrames;
    return;
  }
  WritePaused();
  // Taken before this frame is counted, so its lines carry the time at which the frame starts.
  const double now = Now();
  // 1/60 s is what a replay runs at unless told otherwise: a match at that rate writes no frame times.
  if (length != frameTime.value_or(kDefaultFrameTime)) {
    // The clock restarts from now, because the frames counted so far lasted the old length and
    // must not be rescaled by the new one.
    Line(now, "frameTime", nlohmann::json(length).dump());
    frameTime = length;
    since = now;
    framesSince = 0;
  }
  ++framesSince;
  const auto ground = camera ? GroundPoint(*camera, pointer.position) : std::nullopt;
  // A held pointer that misses the ground writes nothing and keeps its state; a press begun off
  // the ground is written once the pointer reaches it.
  if (pointer.held && ground && (!held || *ground != lastGround)) {
    Line(now, held ? "drag" : "press", nlohmann::json::array({ground->x, ground->y}).dump());
    held = true;
    lastGround = *ground;
  } else if (!pointer.held && held) {
    Line(now, "release", "true");
    held = false;
  }
}

bool MatchRecorder::Save(const std::string& file) const {
  std::string error;
  if (engine::WriteFileAtomic(file, text, &error)) return true;
  engine::Log::Error(file + ": the match recording cannot be written (" + error + ")");
  return false;
}

}  // namespace game
