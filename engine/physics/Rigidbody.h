#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

// Makes the colliders on its own scene object a rigid body. A dynamic body is moved by the
// simulation and drives its Transform; a kinematic one follows its Transform and pushes dynamic bodies.
class Rigidbody final : public Component {
 public:
  bool IsKinematic() const { return isKinematic; }
  void SetIsKinematic(bool value);
  bool UseGravity() const { return useGravity; }
  void SetUseGravity(bool value);
  float Mass() const { return mass; }
  void SetMass(float value);
  CollisionDetectionMode GetCollisionDetectionMode() const { return collisionDetectionMode; }
  void SetCollisionDetectionMode(CollisionDetectionMode value);

  // A force in newtons at a world point, applied over the next physics step (then cleared).
  void AddForceAtPosition(const Vec3& force, const Vec3& position);

  // Linear velocity of the body as of the last step (zero while not simulated).
  Vec3 Velocity() const;
  void SetVelocity(const Vec3& value);

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(FieldList<Rigidbody>& f);

 private:
  friend class PhysicsWorld;
  void Changed();

  bool isKinematic = false;
  bool useGravity = true;
  float mass = 1.0f;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

  // Pending force and torque about the body's position, consumed by the next step.
  Vec3 pendingForce{0};
  Vec3 pendingTorque{0};
  Vec3 pendingVelocity{0};
  bool hasPendingVelocity = false;
};

}  // namespace engine
