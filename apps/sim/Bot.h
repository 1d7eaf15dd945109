#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace game {
class Level;
class PlayerController;
}  // namespace game

namespace sim {

// A gesture as a finger makes it. A way: press on building `from`'s way point, drag to building `to`'s
// way point, release (indices in the match state's building list order). A cut: press on the ground at
// cutFrom, swipe to cutTo (ground points x, z), release; the eraser cuts the human ways it crosses.
struct Gesture {
  int from = 0;
  int to = 0;
  std::optional<engine::Vec2> cutFrom, cutTo;
  double seconds = 0.4;  // press to release
};

// What a bot sees each frame: the match state (buildings, owners, levels), its own side, the match
// time, and the scene's seeded random for its reaction times. It only reads them; it acts by gestures.
struct BotView {
  double now = 0;
  const game::Level& level;
  const game::PlayerController& self;
  engine::Random& random;
};

// A human-side player for `sim play --bot NAME`. Asked once per frame while the pointer is free; a
// gesture returned is carried out through the scripted pointer, so it goes through the real input path.
class Bot {
 public:
  virtual ~Bot() = default;
  virtual std::optional<Gesture> Decide(const BotView& view) = 0;
};

// The built-in bots by name; nothing for an unknown name.
std::unique_ptr<Bot> MakeBot(const std::string& name);
// The names MakeBot knows, sorted.
std::vector<std::string> BotNames();

}  // namespace sim
