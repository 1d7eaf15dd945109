/*
 * Makes the two physics relay components known to the component registry, each under a type name
 * equal to its class name.
 */
#include "game/shell/RegisterShellPhysics.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "game/shell/CollisionEvent.h"
#include "game/shell/TriggerEvent.h"

namespace game {

void RegisterShellPhysicsComponents(engine::ComponentRegistry& registry) {
  registry.Register<TriggerEvent>("TriggerEvent");
  registry.Register<CollisionEvent>("CollisionEvent");
}

}  // namespace game
