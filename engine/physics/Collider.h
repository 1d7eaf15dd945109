#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Rigidbody;
class ITriggerReceiver;
class ICollisionReceiver;

// Axis-aligned box in world space.
struct Bounds {
  Vec3 min{0};
  Vec3 max{0};
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Size() const { return max - min; }
  bool Contains(const Vec3& p) const { return glm::all(glm::greaterThanEqual(p, min)) && glm::all(glm::lessThanEqual(p, max)); }
};

// An id shared by trigger colliders that never report each other (the units of one side). Whoever
// hands it out keeps the id current; 0 means no group.
struct ReportGroup {
  uint32_t id = 0;
};

// A physics volume on a scene object. It follows the object's world pose and lossy scale, takes the
// object's physics layer, and takes part in the scene's PhysicsWorld while active and enabled.
// Trigger volumes report overlaps; solid colliders collide with rigid bodies.
class Collider : public Component {
 public:
  bool IsTrigger() const { return isTrigger; }
  void SetIsTrigger(bool value);
  const Vec3& Center() const { return center; }
  void SetCenter(const Vec3& value);

  // World-space bounding box of the volume as it is now.
  Bounds GetBounds() const;
  // Point of GetBounds() nearest to a world point (the point itself when inside).
  Vec3 ClosestPointOnBounds(const Vec3& point) const;
  // The enabled Rigidbody on this collider's object, if any.
  Rigidbody* AttachedRigidbody() const;
  // Whether the collider is in the physics world now (false while disabled or after bad input).
  bool InWorld() const;
  // Two trigger colliders whose groups hold the same non-zero id are never paired, so they report
  // nothing of each other. The id is read at every physics step; a pair touching when an id changes
  // keeps being reported, or not, as it was until it stops touching.
  void SetReportGroup(std::shared_ptr<const ReportGroup> group);
  const std::shared_ptr<const ReportGroup>& GetReportGroup() const { return reportGroup; }

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(FieldList<Collider>& f);

  // Shape of this collider at the given absolute lossy scale; the world owns the result. Null with
  // a reason when the size is unusable.
  virtual std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, std::string& why) const = 0;
  // Half size of the shape's local box at the given absolute scale (for bounds without the world).
  virtual Vec3 LocalHalfExtents(const Vec3& scale) const = 0;
  virtual const char* TypeName() const = 0;

 protected:
  // Asks the world to rebuild this collider before its next use.
  void ShapeChanged();

  bool isTrigger = false;
  Vec3 center{0, 0, 0};

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world = nullptr;  // set while registered; the world outlives every collider of its scene
  int32_t slot = -1;
  std::shared_ptr<const ReportGroup> reportGroup;
  // Report receivers on this object, found once and looked up again whenever its components change.
  struct Receiver {
    Ref<Component> component;
    ITriggerReceiver* trigger;
    ICollisionReceiver* collision;
  };
  std::vector<Receiver> receivers;
  size_t receiversCount = static_cast<size_t>(-1);
  Handle receiversLast;
};

// Box of the given size (edge lengths), centred at center in the object's local space.
class BoxCollider final : public Collider {
 public:
  const Vec3& Size() const { return size; }
  void SetSize(const Vec3& value);
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, std::string& why) const override;
  Vec3 LocalHalfExtents(const Vec3& scale) const override { return glm::abs(size * scale) * 0.5f; }
  const char* TypeName() const override { return "BoxCollider"; }
  static void Reflect(FieldList<BoxCollider>& f);

 private:
  Vec3 size{1, 1, 1};
};

// Sphere scaled by the largest axis of the lossy scale.
class SphereCollider final : public Collider {
 public:
  float Radius() const { return radius; }
  void SetRadius(float value);
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, std::string& why) const override;
  Vec3 LocalHalfExtents(const Vec3& scale) const override;
  const char* TypeName() const override { return "SphereCollider"; }
  static void Reflect(FieldList<SphereCollider>& f);

 private:
  float radius = 0.5f;
};

// Capsule along a local axis (direction 0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider final : public Collider {
 public:
  float Radius() const { return radius; }
  void SetRadius(float value);
  float Height() const { return height; }
  void SetHeight(float value);
  int Direction() const { return direction; }
  void SetDirection(int value);
  std::unique_ptr<btCollisionShape> CreateShape(const Vec3& scale, std::string& why) const override;
  Vec3 LocalHalfExtents(const Vec3& scale) const override;
  const char* TypeName() const override { return "CapsuleCollider"; }
  static void Reflect(FieldList<CapsuleCollider>& f);

 private:
  // Scaled radius and full height for the given absolute scale.
  void Scaled(const Vec3& scale, float& r, float& h) const;
  float radius = 0.5f;
  float height = 2.0f;
  int direction = 1;
};

}  // namespace engine
