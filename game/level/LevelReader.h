#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/config/LevelData.h"

namespace engine {
class ResourceStore;
}

namespace game {

struct BuildingSettings;
struct PlayerMaterialSettings;

// Reads a level description. Integers are numbers without a fraction, floats any number, vectors
// objects with "x", "y", "z" (missing ones 0); absent or null members keep their defaults; members
// of other names are ignored. A description that is not JSON, lacks "Player", "AI", "Obst" or a
// character's "H" or "T", or holds a value of the wrong type yields nothing, with each fault
// reported naming source and key: no level is ever built from part of a description.
std::optional<LevelData> ReadLevelData(std::string_view text, const std::string& source);

// Reads the description stored at a text asset path; nothing (reported) when there is no text there.
std::optional<LevelData> LoadLevelData(engine::ResourceStore& store, const std::string& textPath);

// What a description needs from the rest of the data to be built; each check runs when given.
struct LevelRequirements {
  const BuildingSettings* buildings = nullptr;     // a configuration per house "WT", and for towers
  const PlayerMaterialSettings* colours = nullptr;  // a colour record per "PC"
  std::optional<size_t> obstacleParts;              // parts of the obstacle template
};

// Checks what the reader cannot: every fault is reported naming source and key; true when none.
bool ValidateLevel(const LevelData& level, const std::string& source, const LevelRequirements& requirements);

// What a level may hold and still be played but is surely its author's mistake; for the tools.
struct LevelAudit {
  // Each reported naming source and key: a building that starts above its maximum level, two sides
  // with one colour of the progress bar.
  int faults = 0;
  // Not reported, for the caller to show: a level that can never end.
  std::vector<std::string> warnings;
};
LevelAudit AuditLevel(const LevelData& level, const std::string& source);

}  // namespace game
