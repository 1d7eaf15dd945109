#pragma once
#include <vector>

#include "engine/core/Multicast.h"

namespace game {

class Building;

// What the match announces to whatever shows it: the model calls no window, the windows subscribe
// (bound to themselves, so a handler whose window is gone is skipped). One belongs to each game's
// registry and outlives its scenes; listeners unsubscribe when they go.
struct MatchSignals {
  // The bar's shares of the coloured sides (blue, green, red, yellow; all 0 when none holds anything),
  // moved to with the bar's animation when animated is set.
  engine::Multicast<const std::vector<float>&, bool> progressChanged;
  // Start was pressed: the match is under way.
  engine::Multicast<> playStarted;
  // Every building that counts is the player's; the saved level has moved on already.
  engine::Multicast<> won;
  // The player holds no building any more.
  engine::Multicast<> lost;
  // The level was cleared for another (a restart, the next level, a level chosen): a match under way is
  // left without an end.
  engine::Multicast<> levelCleared;
  // The saved level's number changed while no match ended (a level chosen, a bad level's number mended).
  engine::Multicast<> savedLevelChanged;
  // A building takes part in the match from now on: it gets its label.
  engine::Multicast<Building&> buildingShown;
  // What a building's label shows changed (level, stage, ways, side, place); not after the match ends.
  engine::Multicast<Building&> buildingChanged;
  // Only the count of ways a building holds changed.
  engine::Multicast<Building&> buildingWaysChanged;
};

}  // namespace game
