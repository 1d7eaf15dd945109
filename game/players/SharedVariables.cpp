/*
 * Registers the two reference types as behavior tree variable types and builds variables of them.
 * Both makers go through Make, which looks the name up on each call, so
 * RegisterPlayerVariableTypes has to run on the same registry first.
 */
#include "game/players/SharedVariables.h"

#include <string>

#include "engine/core/Log.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"

namespace game {
namespace {

// T must be the type registered under name. The makers therefore wrap the raw pointer in the
// matching alias before calling, so that T is deduced as the reference type.
template <class T>
std::optional<engine::Variable> Make(const engine::VariableTypeRegistry& registry, const char* name, T value) {
  const engine::VariableType* type = registry.Find(name);
  if (!type) {
    engine::Log::Error(std::string("VariableTypeRegistry: no variable type \"") + name + "\" is registered");
    return std::nullopt;
  }
  return type->Make(std::move(value));
}

}  // namespace

void RegisterPlayerVariableTypes(engine::VariableTypeRegistry& registry) {
  registry.Register<SharedBuilding>(kSharedBuildingType);
  registry.Register<SharedPlayController>(kSharedPlayControllerType);
}

std::optional<engine::Variable> MakeSharedBuilding(const engine::VariableTypeRegistry& registry, Building* value) {
  return Make(registry, kSharedBuildingType, SharedBuilding(value));
}

std::optional<engine::Variable> MakeSharedPlayController(const engine::VariableTypeRegistry& registry,
                                                         PlayerController* value) {
  return Make(registry, kSharedPlayControllerType, SharedPlayController(value));
}

}  // namespace game
