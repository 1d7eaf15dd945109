#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace game {
class Building;
class Level;
class PlayerController;
}

namespace sim {

// Names as the tool prints them.
std::string OwnerKind(const game::PlayerController* owner);
std::string ColorName(const game::PlayerController* owner);
// Index of a building in the match state's list; -1 when it is not there.
int BuildingIndex(const game::Building* building);

// The current level as `sim dump` prints it: buildings in the match state's order, players with
// their buildings' indices, obstacles with their parts.
nlohmann::ordered_json DumpLevel(const game::Level& level);

}  // namespace sim
