#pragma once
#include <optional>
#include <string>
#include <vector>

#include "apps/sim/Bot.h"
#include "apps/sim/Script.h"
#include "engine/platform/HeadlessPlatform.h"

namespace game {
class Level;
class PlayerController;
}  // namespace game

namespace sim {

// Drives the primary pointer from a script through the real input path: world points become screen
// points through the main camera, and the platform hands them to the frame like a finger.
class ScriptedPointer {
 public:
  ScriptedPointer(std::vector<Step> steps, engine::HeadlessPlatform& platform) : steps(std::move(steps)), platform(platform) {}

  // More steps, all at or after the last one's time (a bot's gesture).
  void Append(const std::vector<Step>& more) { steps.insert(steps.end(), more.begin(), more.end()); }
  // Every step has been carried out: the pointer is up, or held still after its last move.
  bool Idle() const { return next >= steps.size(); }
  // Sets the pointer as it is at match time now.
  void Apply(double now);

 private:
  engine::Vec2 ScreenPoint(const Target& target) const;

  std::vector<Step> steps;
  engine::HeadlessPlatform& platform;
  size_t next = 0;
  double lastTime = 0;
  bool held = false;
  bool dragging = false;
  engine::Vec2 position{0, 0};
  engine::Vec2 dragFrom{0, 0}, dragTo{0, 0};
};

// A bot's gesture at match time now as a finger makes it: down on the start building, a quarter second
// across the screen, a short hold over the target so the way sees it, then up.
std::vector<Step> GestureSteps(const Gesture& g, double now);
// The human side of the level, if it has one.
const game::PlayerController* HumanSide(const game::Level& level);
// "win", "fail" or "none", from the window the match state opened.
std::string Outcome();

}  // namespace sim
