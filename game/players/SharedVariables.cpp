#include "game/players/SharedVariables.h"

#include "engine/bt/Variable.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"

namespace game {

void RegisterPlayerVariableTypes(engine::VariableTypeRegistry& registry) {
  registry.Register<SharedBuilding>("SharedBuilding");
  registry.Register<SharedPlayController>("SharedPlayController");
}

}  // namespace game
