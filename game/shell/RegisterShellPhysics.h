#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// Registers the physics relays TriggerEvent and CollisionEvent.
void RegisterShellPhysicsComponents(engine::ComponentRegistry& registry);

}  // namespace game
