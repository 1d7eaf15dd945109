#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/sim/Bot.h"
#include "apps/sim/SimGame.h"
#include "apps/sim/Script.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/shell/GameContext.h"

namespace game {
class Level;
class PlayerController;
}  // namespace game

namespace sim {

// Drives the primary pointer from a script through the real input path: world points become screen
// points through the main camera, and the platform hands them to the frame like a finger. Screen
// points are a recorded window's pointer events, handed to the frame as the window hands its events.
class ScriptedPointer {
 public:
  ScriptedPointer(std::vector<Step> steps, engine::HeadlessPlatform& platform, const game::GameContext& game)
      : steps(std::move(steps)), platform(platform), game(game) {}

  // More steps, all at or after the last one's time (a bot's gesture).
  void Append(const std::vector<Step>& more) { steps.insert(steps.end(), more.begin(), more.end()); }
  // Every step has been carried out: the pointer is up, or held still after its last move.
  bool Idle() const { return next >= steps.size(); }
  // Sets the pointer as it is at match time now, from the steps before the one at index before.
  void Apply(double now, size_t before = SIZE_MAX);

 private:
  engine::Vec2 ScreenPoint(const Target& target) const;
  // A screen step: the event the window's pointer had in the frame at the step's time.
  void QueueEvent(const Step& s);

  std::vector<Step> steps;
  engine::HeadlessPlatform& platform;
  const game::GameContext& game;
  size_t next = 0;
  double lastTime = 0;
  bool held = false;
  bool dragging = false;
  bool screenEvents = false;  // the script is a recording's pointer events
  engine::Vec2 position{0, 0};
  engine::Vec2 dragFrom{0, 0}, dragTo{0, 0};
};

// A bot's gesture at match time now as a finger makes it: down on the start building, across the
// screen for five eighths of the gesture's time, a short hold over the target so the way sees it, then up.
std::vector<Step> GestureSteps(const Gesture& g, double now);
// The human side of the level, if it has one.
const game::PlayerController* HumanSide(const game::Level& level);

// Loads level levelNum the way the window buttons do (outcome and level windows closed, labels
// cleared, the start window open, the save at that level) and waits for its collection. Null, with
// the fault logged, when the level cannot be generated.
game::Level* LoadLevelFromStart(HeadlessGame& session, int levelNum);
// Presses the start window's start button; false when the scene has none.
bool PressStart(const game::GameContext& game);

struct MatchOptions {
  Bot* bot = nullptr;          // plays the human side when there is one
  std::vector<Step> script;    // pointer steps, in match time
  double limit = 600;          // match seconds
  // Run to the limit whatever the outcome, as a replay of a game that went on after its match ended.
  bool toLimit = false;
  // Carries out a level load of the script, right before the frame at its time.
  std::function<void(const Step& load)> load;
  // Right before each frame runs, with the match time at its start; false ends the match there.
  std::function<bool(double now)> beforeFrame;
  // Right after each frame, with its start time and length.
  std::function<void(double now, float frameTime)> afterFrame;
};

struct MatchResult {
  std::string outcome = "none";  // as game::MatchOutcome()
  double time = 0;               // match seconds when it ended or the limit came
  long frames = 0;
};

// Runs the started match at 60 frames per match second (or the script's frame times) until it is won
// or lost, the limit is reached or beforeFrame says stop. The bot and the script act only through the
// pointer. level is the match's (none for a replay from the game's first frame, which loads its own).
MatchResult RunMatch(HeadlessGame& session, game::Level* level, const MatchOptions& options);

}  // namespace sim
