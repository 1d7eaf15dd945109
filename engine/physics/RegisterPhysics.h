#pragma once

namespace engine {

class ComponentRegistry;

// Registers BoxCollider, SphereCollider, CapsuleCollider, Rigidbody and Camera with their fields.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
