#pragma once
#include "engine/core/Ref.h"

namespace engine {
class VariableTypeRegistry;
}

namespace game {

class Building;
class PlayerController;

// Tree variable types of the computer player's tree: "SharedBuilding" and "SharedPlayController".
using SharedBuilding = engine::Ref<Building>;
using SharedPlayController = engine::Ref<PlayerController>;

void RegisterPlayerVariableTypes(engine::VariableTypeRegistry& registry);

}  // namespace game
