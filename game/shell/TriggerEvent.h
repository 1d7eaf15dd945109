#pragma once
#include "engine/core/Component.h"
#include "engine/core/Multicast.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsReceivers.h"

namespace game {

// Relays the trigger reports of the collider on its own scene object to subscribed handlers.
class TriggerEvent : public engine::Component, public engine::ITriggerReceiver {
 public:
  engine::Multicast<engine::Collider&> TriggerEnterHandler;
  engine::Multicast<engine::Collider&> TriggerStayHandler;
  engine::Multicast<engine::Collider&> TriggerExitHandler;

  void OnTriggerEnter(engine::Collider& other) override { TriggerEnterHandler.Invoke(other); }
  void OnTriggerStay(engine::Collider& other) override { TriggerStayHandler.Invoke(other); }
  void OnTriggerExit(engine::Collider& other) override { TriggerExitHandler.Invoke(other); }
};

}  // namespace game
