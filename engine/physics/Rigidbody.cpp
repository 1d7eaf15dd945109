/*
 * Holds a rigid body's settings and queues its forces and velocity. Setters store a value and
 * notify the scene's PhysicsWorld through Changed, whereas forces and velocities only collect in
 * pending fields. Velocity reads the Bullet body itself, so a value just queued by SetVelocity
 * does not show there yet.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/assets/JsonFields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody::Reflect(FieldList<Rigidbody>& f) {
  f.Add("isKinematic", &Rigidbody::isKinematic)
      .Add("useGravity", &Rigidbody::useGravity)
      .Add("mass", &Rigidbody::mass)
      .Add("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
}

void Rigidbody::Changed() {
  if (auto* w = GetScene().GetSystem<PhysicsWorld>()) w->RigidbodyChanged(GetSceneObject());
}

void Rigidbody::OnEnable() { Changed(); }
void Rigidbody::OnDisable() {
  // Force queued before disabling must not act once the component is enabled again.
  pendingForce = pendingTorque = Vec3(0);
  Changed();
}

void Rigidbody::SetIsKinematic(bool value) {
  if (value == isKinematic) return;
  isKinematic = value;
  Changed();
}
void Rigidbody::SetUseGravity(bool value) {
  if (value == useGravity) return;
  useGravity = value;
  Changed();
}
void Rigidbody::SetMass(float value) {
  mass = value;
  Changed();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value) {
  if (value == collisionDetectionMode) return;  // a change rebuilds the body
  collisionDetectionMode = value;
  Changed();
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& position) {
  // One NaN or infinity would spoil the running sums for every later call.
  if (!IsFinite(force) || !IsFinite(position)) return;
  pendingForce += force;
  // Lever arm cross force, using the position at call time: an offset of (1, 0, 0) with force (0,
  // 10, 0) adds torque (0, 0, 10).
  pendingTorque += glm::cross(position - GetTransform().Position(), force);
}

Vec3 Rigidbody::Velocity() const {
  auto* w = GetScene().GetSystem<PhysicsWorld>();
  const btRigidBody* body = w ? w->BodyOf(*this) : nullptr;
  if (!body) return Vec3(0);
  const btVector3& v = body->getLinearVelocity();
  return {v.x(), v.y(), v.z()};
}

void Rigidbody::SetVelocity(const Vec3& value) {
  pendingVelocity = value;
  // The flag tells a requested zero velocity from no request.
  hasPendingVelocity = true;
}

}  // namespace engine
