#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // from the other collider towards the receiving one
  float separation = 0;  // negative while penetrating
};

// One solid contact as seen by one side; valid only during the report call.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
  std::vector<ContactPoint> contacts;  // empty in exit reports
  Vec3 relativeVelocity{0};        // the other body's velocity minus this one's
};

// Implemented by components that want the trigger reports of colliders on their own scene object.
// Reports arrive during the physics step; other is valid for the call only.
class ITriggerReceiver {
 public:
  virtual ~ITriggerReceiver() = default;
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
};

// Implemented by components that want the solid-contact reports of colliders on their own object.
class ICollisionReceiver {
 public:
  virtual ~ICollisionReceiver() = default;
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionStay(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
};

}  // namespace engine
