#pragma once
// The load scenario of the windowed game and of its benchmark: once play starts, every house lays ways
// to its own side's towers. Header-only so that bench/ can run the same scenario headless.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Scene.h"
#include "game/buildings/Building.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/level/Level.h"
#include "game/ways/DefaultWarrior.h"

namespace wbapp {

// Every house lays ways to the towers of its own side, nearest first, while it has free slots, through
// the game's own CreateWay: warriors end at a friendly tower, so they walk the whole way and do not
// fight. Blocked paths are skipped. Returns the ways laid.
inline int LayWaysToOwnTowers(const game::Level& level) {
  int laid = 0;
  for (const auto& ref : level.buildings()) {
    game::Building* from = ref.Get();
    if (!from || !dynamic_cast<game::House*>(from) || !from->Owner()) continue;
    std::vector<game::Building*> towers;
    for (const auto& other : level.buildings())
      if (other && other->Owner() == from->Owner() && dynamic_cast<game::Tower*>(other.Get())) towers.push_back(other.Get());
    std::sort(towers.begin(), towers.end(), [from](const game::Building* a, const game::Building* b) {
      return glm::distance(a->WayPos(), from->WayPos()) < glm::distance(b->WayPos(), from->WayPos());
    });
    for (game::Building* to : towers) {
      if (from->RemainWayNum() <= 0) break;
      if (from->GetWay(*to) || from->IsBlock(*to)) continue;
      from->CreateWay(*to);
      if (from->GetWay(*to)) ++laid;
    }
  }
  return laid;
}

// True once the match has started (its houses were told to start).
inline bool PlayStarted(const game::Level& level) {
  for (const auto& ref : level.buildings())
    if (const auto* house = dynamic_cast<const game::House*>(ref.Get()); house && house->IsStart()) return true;
  return false;
}

// Warriors walking under an object (the dying ones, falling for two seconds, are left out). Counted
// every frame of a measured run: found by their exact type, not a cast per component, and a warrior's
// own art, which holds no warrior, is not walked.
inline size_t WalkingWarriorsUnder(const engine::SceneObject& object) {
  if (!object.ActiveInHierarchy()) return 0;
  for (const auto& c : object.Components())
    if (engine::IsExactly<game::DefaultWarrior>(*c)) return static_cast<const game::DefaultWarrior&>(*c).HP() > 0 ? 1 : 0;
  size_t n = 0;
  for (size_t i = 0, count = object.ChildCount(); i < count; ++i) n += WalkingWarriorsUnder(object.ChildObject(i));
  return n;
}

inline size_t WalkingWarriors(const engine::Scene& scene) {
  size_t n = 0;
  for (size_t i = 0; i < scene.Roots().size(); ++i) n += WalkingWarriorsUnder(scene.RootObject(i));
  return n;
}

}  // namespace wbapp
