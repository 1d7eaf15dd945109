#pragma once
#include <optional>

#include "engine/bt/Variable.h"
#include "engine/core/Ref.h"

namespace game {

class Building;
class PlayerController;

// Tree variable types of the computer player's tree: "SharedBuilding" and "SharedPlayController".
// Held as references, so a building or controller destroyed with its level reads as none.
using SharedBuilding = engine::Ref<Building>;
using SharedPlayController = engine::Ref<PlayerController>;

inline constexpr const char* kSharedBuildingType = "SharedBuilding";
inline constexpr const char* kSharedPlayControllerType = "SharedPlayController";

void RegisterPlayerVariableTypes(engine::VariableTypeRegistry& registry);

// The conversions: a new variable of the registered type holding value; none (logged) when the
// registry lacks the type.
std::optional<engine::Variable> MakeSharedBuilding(const engine::VariableTypeRegistry& registry, Building* value);
std::optional<engine::Variable> MakeSharedPlayController(const engine::VariableTypeRegistry& registry,
                                                         PlayerController* value);

}  // namespace game
