#pragma once
#include <memory>

#include "game/config/BuildingSettings.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/config/WarriorSettings.h"
#include "game/config/WarriorSkinSettings.h"
#include "game/shell/SystemBase.h"

namespace game {

class MatchState;

// What the model (buildings, warriors, sides) reads of the level system, which is one: the
// configuration held for the whole run and the match it runs. The registry names it as Levels.
class LevelServices : public SystemBase {
 public:
  std::shared_ptr<const ::game::PlayerMaterialSettings> PlayerMaterialSettings;
  std::shared_ptr<const BuildingSettings> BuildingSetting;
  std::shared_ptr<const ::game::WarriorSkinSettings> WarriorSkinSettings;
  std::shared_ptr<const ::game::WarriorSettings> WarriorSettings;

  // The match the level system runs; null when its template names none.
  virtual MatchState* Match() const = 0;
};

}  // namespace game
