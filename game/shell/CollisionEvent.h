#pragma once
#include "engine/core/Component.h"
#include "engine/core/Multicast.h"
#include "engine/physics/PhysicsReceivers.h"

namespace game {

// Relays the solid-contact reports of the collider on its own scene object to subscribed handlers.
class CollisionEvent : public engine::Component, public engine::ICollisionReceiver {
 public:
  engine::Multicast<const engine::Collision&> CollisionEnterHandler;
  engine::Multicast<const engine::Collision&> CollisionStayHandler;
  engine::Multicast<const engine::Collision&> CollisionExitHandler;

  void OnCollisionEnter(const engine::Collision& c) override { CollisionEnterHandler.Invoke(c); }
  void OnCollisionStay(const engine::Collision& c) override { CollisionStayHandler.Invoke(c); }
  void OnCollisionExit(const engine::Collision& c) override { CollisionExitHandler.Invoke(c); }
};

}  // namespace game
