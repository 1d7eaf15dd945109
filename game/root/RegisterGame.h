#pragma once

namespace engine {
class ComponentRegistry;
class TaskRegistry;
class VariableTypeRegistry;
}  // namespace engine

namespace game {

// The game's own component types (shell systems, level, buildings, players) and the computer
// player's tree variable types.
void RegisterGameComponents(engine::ComponentRegistry& components, engine::TaskRegistry& tasks,
                            engine::VariableTypeRegistry& variableTypes);

}  // namespace game
