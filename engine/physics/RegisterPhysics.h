#pragma once

namespace engine {

class ComponentRegistry;

// Registers BoxCollider, SphereCollider, CapsuleCollider and Rigidbody with their fields.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
