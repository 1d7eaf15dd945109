/*
 * Describes box, sphere and capsule colliders to a physics world built on Bullet. Enabling a
 * collider adds it to the scene's PhysicsWorld and disabling it takes it out; in between, a
 * changed shape value only marks it dirty there. CreateShape turns the dimensions and scale into a
 * Bullet shape, or returns null with the reason in why. Bounds are worked out from the transform
 * and dimensions alone, without a Bullet shape.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/JsonFields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Also rejects NaN and infinity, which a plain comparison with 0 would not fully do.
bool Positive(float v) { return std::isfinite(v) && v > 0; }
std::string Num(float v) { return std::to_string(v); }
}  // namespace

void Collider::Reflect(FieldList<Collider>& f) {
  f.Add("isTrigger", &Collider::isTrigger).Add("center", &Collider::center);
}

void Collider::SetIsTrigger(bool value) {
  if (value == isTrigger) return;
  isTrigger = value;
  ShapeChanged();
}

void Collider::SetCenter(const Vec3& value) {
  center = value;
  ShapeChanged();
}

// Outside a world there is nothing to update; the fields simply hold the new values.
void Collider::ShapeChanged() {
  if (world) world->MarkDirty(*this);
}

void Collider::OnEnable() {
  // A scene without a PhysicsWorld system leaves the collider unregistered.
  if (auto* w = GetScene().GetSystem<PhysicsWorld>()) w->Add(*this);
}

void Collider::OnDisable() {
  if (world) world->Remove(*this);
}

void Collider::SetReportGroup(std::shared_ptr<const ReportGroup> group) {
  // Stored before the world is told, so the new group is already readable from the collider during
  // that call.
  reportGroup = std::move(group);
  if (world) world->ReportGroupChanged(*this);
}

bool Collider::InWorld() const { return world && world->SlotInWorld(slot); }

Rigidbody* Collider::AttachedRigidbody() const {
  // Looks on this object only, not on its parents, and considers just the first Rigidbody found.
  // One that is disabled or about to be destroyed counts as none.
  auto* rb = GetSceneObject().GetComponent<Rigidbody>();
  return rb && rb->Enabled() && !rb->IsDestroyRequested() ? rb : nullptr;
}

Bounds Collider::GetBounds() const {
  const Transform& t = GetTransform();
  const Vec3 scale = glm::abs(t.LossyScale());
  const Quat rotation = t.Rotation();
  // The center uses the signed scale, so a mirrored object moves it to the other side, while the
  // extents use the absolute scale and stay positive.
  const Vec3 c = t.Position() + rotation * (center * t.LossyScale());
  const Vec3 h = LocalHalfExtents(scale);
  const glm::mat3 r = glm::mat3_cast(rotation);
  // Extent of a rotated box along each world axis.
  Vec3 e(0);
  // Each column of r is a local axis in world space, and its absolute value times the half extent
  // is that axis's reach. Half extents (1, 2, 3) turned 90 degrees about z give (2, 1, 3).
  for (int axis = 0; axis < 3; ++axis) e += glm::abs(r[axis]) * h[axis];
  return {c - e, c + e};
}

Vec3 Collider::ClosestPointOnBounds(const Vec3& point) const {
  const Bounds b = GetBounds();
  return glm::clamp(point, b.min, b.max);
}

void BoxCollider::Reflect(FieldList<BoxCollider>& f) { f.Inherit<Collider>().Add("size", &BoxCollider::size); }

void BoxCollider::SetSize(const Vec3& value) {
  size = value;
  ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vec3& scale, std::string& why) const {
  const Vec3 s = size * scale;
  if (!Positive(s.x) || !Positive(s.y) || !Positive(s.z)) {
    why = "size (" + Num(size.x) + ", " + Num(size.y) + ", " + Num(size.z) + ") times scale must be positive";
    return nullptr;
  }
  // Bullet takes half extents, hence the 0.5.
  auto shape = std::make_unique<btBoxShape>(btVector3(s.x, s.y, s.z) * 0.5f);
  // The margin lives inside the box; keep it small for thin boxes so corners stay sharp.
  const float smallest = std::min({s.x, s.y, s.z});
  // A smallest side of 0.2 gives a margin of 0.02; from 0.4 upwards the cap of 0.04 applies.
  shape->setMargin(std::min(0.04f, smallest * 0.1f));
  return shape;
}

void SphereCollider::Reflect(FieldList<SphereCollider>& f) {
  f.Inherit<Collider>().Add("radius", &SphereCollider::radius);
}

void SphereCollider::SetRadius(float value) {
  radius = value;
  ShapeChanged();
}

Vec3 SphereCollider::LocalHalfExtents(const Vec3& scale) const {
  return Vec3(std::abs(radius) * std::max({scale.x, scale.y, scale.z}));
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(const Vec3& scale, std::string& why) const {
  // A sphere cannot become an ellipsoid, so the largest axis scale sets the radius: 0.5 under
  // scale (1, 2, 3) gives 1.5.
  const float r = radius * std::max({scale.x, scale.y, scale.z});
  if (!Positive(r)) {
    why = "radius " + Num(radius) + " times scale must be positive";
    return nullptr;
  }
  return std::make_unique<btSphereShape>(r);
}

void CapsuleCollider::Reflect(FieldList<CapsuleCollider>& f) {
  f.Inherit<Collider>()
      .Add("radius", &CapsuleCollider::radius)
      .Add("height", &CapsuleCollider::height)
      .Add("direction", &CapsuleCollider::direction);
}

void CapsuleCollider::SetRadius(float value) {
  radius = value;
  ShapeChanged();
}
void CapsuleCollider::SetHeight(float value) {
  height = value;
  ShapeChanged();
}
void CapsuleCollider::SetDirection(int value) {
  direction = value;
  ShapeChanged();
}

// The radius follows the larger scale of the two cross axes, the height that of the long axis.
// Radius 0.5 and height 2 along y under scale (1, 3, 2) give r = 1 and h = 6. The height never
// drops below 2r, where the capsule is just a sphere.
void CapsuleCollider::Scaled(const Vec3& scale, float& r, float& h) const {
  const int axis = std::clamp(direction, 0, 2);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  r = radius * std::max(scale[a], scale[b]);
  h = std::max(height * scale[axis], 2 * r);
}

Vec3 CapsuleCollider::LocalHalfExtents(const Vec3& scale) const {
  float r = 0, h = 0;
  Scaled(scale, r, h);
  Vec3 e(std::abs(r));
  e[std::clamp(direction, 0, 2)] = std::abs(h) * 0.5f;
  return e;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vec3& scale, std::string& why) const {
  // Scaled clamps the direction, so bounds still work for a bad value, but no shape is built from
  // one.
  if (direction < 0 || direction > 2) {
    why = "direction " + std::to_string(direction) + " must be 0 (x), 1 (y) or 2 (z)";
    return nullptr;
  }
  float r = 0, h = 0;
  Scaled(scale, r, h);
  // The unscaled height is tested because h is at least 2r and would hide a zero or negative
  // height.
  if (!Positive(r) || !Positive(height) || !std::isfinite(h)) {
    why = "radius " + Num(radius) + " and height " + Num(height) + " times scale must be positive";
    return nullptr;
  }
  // With r = 1 and h = 6 this leaves 4; it reaches 0 when the height was raised to 2r.
  const float cylinder = h - 2 * r;  // Bullet's height is the part between the caps
  if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

}  // namespace engine
