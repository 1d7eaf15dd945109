#pragma once
#include "engine/core/Component.h"
#include "engine/physics/PhysicsReceivers.h"
#include "game/shell/Multicast.h"

namespace game {

// Relays the solid-contact reports of the collider on its own scene object to subscribed handlers.
class CollisionEvent : public engine::Component, public engine::ICollisionReceiver {
 public:
  Multicast<const engine::Collision&> CollisionEnterHandler;
  Multicast<const engine::Collision&> CollisionStayHandler;
  Multicast<const engine::Collision&> CollisionExitHandler;

  void OnCollisionEnter(const engine::Collision& c) override { CollisionEnterHandler.Invoke(c); }
  void OnCollisionStay(const engine::Collision& c) override { CollisionStayHandler.Invoke(c); }
  void OnCollisionExit(const engine::Collision& c) override { CollisionExitHandler.Invoke(c); }
};

}  // namespace game
