#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent, and its place in the tree.
// Every scene object has exactly one, created with it and destroyed with it.
class Transform final : public Component {
 public:
  // Local (parent-relative) state.
  const Vec3& LocalPosition() const { return localPosition; }
  const Quat& LocalRotation() const { return localRotation; }
  const Vec3& LocalScale() const { return localScale; }
  void SetLocalPosition(const Vec3& value);
  void SetLocalRotation(const Quat& value);
  void SetLocalScale(const Vec3& value);
  Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

  // World state.
  Vec3 Position() const;
  Quat Rotation() const;
  // Product of the scales up the tree, ignoring rotation (what a collider's size is multiplied by).
  Vec3 LossyScale() const;
  void SetPosition(const Vec3& world);
  void SetRotation(const Quat& world);
  Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
  void SetPositionAndRotation(const Vec3& world, const Quat& rotation);
  const Mat4& LocalToWorld() const;
  // Its inverse, kept until the pose changes (children placed in world space ask for it every frame);
  // null when a zero scale leaves none.
  const Mat4* WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }

  // Turns +z towards the world point, +y leaning towards up. Nothing happens for a point on itself.
  void LookAt(const Vec3& worldTarget, const Vec3& up = Vec3(0, 1, 0));

  // Tree.
  Transform* Parent() const { return parent; }
  // worldPositionStays keeps the world pose; otherwise the local values are kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  size_t ChildCount() const { return children.size(); }
  // Null (and an error) for an index outside the children.
  Transform* GetChild(size_t index) const;
  // Child by relative path such as "TowerHouse/Art": each segment names a direct child, the first
  // match in sibling order. Null when any segment names no child.
  Transform* Find(std::string_view path) const;
  const std::vector<Transform*>& Children() const { return children; }
  // Capacity hint for builders that know how many children are coming.
  void ReserveChildren(size_t count) { children.reserve(count); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const Transform* ancestor) const;
  Transform* Root();

  // Counter that moves on whenever the world pose may have changed, and when the object's layer
  // changes; readers compare it to the value they saw last (physics syncs colliders only when it moved).
  uint32_t Version() const { return version; }
  // Counter that moves on whenever the lossy scale may have changed (a scale set here or above, or a
  // new parent): readers that depend on the scale compare it without computing the world pose.
  uint32_t ScaleVersion() const { return scaleVersion; }

 private:
  friend class Scene;
  friend class SceneObject;
  // Marks this transform and its subtree dirty; linear when more than the translation may have changed.
  void MarkDirty(bool linear);
  void MarkScaleChanged();
  void UpdateWorld() const;
  bool IsIdentityPose() const;

  // Hot fields first: a walking unit's frame reads and writes these and the world pose below.
  Vec3 localPosition{0, 0, 0};
  // Cached world pose. Invariants: a dirty transform has only dirty descendants, and one whose
  // rotation part (linearDirty) may have changed has only such descendants.
  mutable bool dirty = true;
  mutable bool linearDirty = true;
  mutable bool worldIdentity = false;  // the world pose is the identity (its children's world is their local)
  mutable bool inverseStale = true;    // worldToLocal is to be made again from localToWorld
  uint32_t version = 1;
  Transform* parent = nullptr;
  std::vector<Transform*> children;
  mutable Vec3 worldPosition{0, 0, 0};
  mutable Quat worldRotation{1, 0, 0, 0};
  mutable Mat4 localToWorld{1.0f};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1, 1, 1};
  mutable Vec3 worldScale{1, 1, 1};
  uint32_t scaleVersion = 1;
  mutable bool invertible = false;
  mutable Mat4 worldToLocal{1.0f};
};

}  // namespace engine
