#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ProgrammerError.h"

namespace engine {

void Transform::MarkDirty(bool linear) {
  if (dirty && (linearDirty || !linear)) return;  // the subtree is marked as much already
  if (!dirty) {
    dirty = true;
    ++version;
  }
  linearDirty = linearDirty || linear;
  for (Transform* child : children) child->MarkDirty(linear);
}

// There is no early exit as in MarkDirty: each call visits the whole subtree, so its cost grows
// with the number of descendants.
void Transform::MarkScaleChanged() {
  ++scaleVersion;
  for (Transform* child : children) child->MarkScaleChanged();
}

void Transform::UpdateWorld() const {
  if (!dirty) return;
  if (parent) parent->UpdateWorld();
  inverseStale = true;
  dirty = false;
  const bool linear = linearDirty;
  linearDirty = false;
  // A child at rest on its parent (a body under a moving unit) takes the parent's pose as it is: the
  // products with an identity give the same values, at a fraction of the cost.
  const bool identityLocal = localPosition == Vec3(0) && localRotation == Quat(1, 0, 0, 0) && localScale == Vec3(1);
  if (parent && identityLocal) {
    if (linear) {
      worldRotation = glm::normalize(parent->worldRotation);
      worldScale = parent->worldScale;
      localToWorld = parent->localToWorld;
    } else {
      localToWorld[3] = parent->localToWorld[3];
    }
    worldPosition = Vec3(parent->localToWorld[3]);
    worldIdentity = parent->worldIdentity;
    return;
  }
  // Only moved (a unit walking): the rotation, scale and the matrix's rotation part stand as they are.
  if (!linear) {
    if (!parent || parent->worldIdentity) {
      worldPosition = localPosition;
      localToWorld[3] = Vec4(localPosition, 1.0f);
    } else {
      localToWorld[3] = parent->localToWorld * Vec4(localPosition, 1.0f);
      worldPosition = Vec3(localToWorld[3]);
    }
    worldIdentity = IsIdentityPose();
    return;
  }
  // Translation * rotation * scale, composed directly (the same values as the matrix products).
  Mat4 local = glm::mat4_cast(localRotation);
  local[0] *= localScale.x;
  local[1] *= localScale.y;
  local[2] *= localScale.z;
  local[3] = Vec4(localPosition, 1.0f);
  if (!parent || parent->worldIdentity) {
    // Under a parent at the origin (a level's root), the world pose is the local one.
    worldRotation = parent ? glm::normalize(localRotation) : localRotation;
    worldScale = localScale;
    worldPosition = localPosition;
    localToWorld = local;
  } else {
    worldRotation = glm::normalize(parent->worldRotation * localRotation);
    worldScale = parent->worldScale * localScale;
    worldPosition = Vec3(parent->localToWorld * Vec4(localPosition, 1.0f));
    localToWorld = parent->localToWorld * local;
  }
  worldIdentity = IsIdentityPose();
}

bool Transform::IsIdentityPose() const {
  return localToWorld == Mat4(1.0f) && worldRotation == Quat(1, 0, 0, 0) && worldScale == Vec3(1);
}

const Mat4* Transform::WorldToLocal() const {
  UpdateWorld();
  if (inverseStale) {
    // The determinant is the product of the scales up the tree: a uniform 0.001 gives about 1e-9
    // and passes, while 0.00001 gives about 1e-15 and counts as having no inverse.
    invertible = std::fabs(glm::determinant(localToWorld)) > 1e-12f;
    if (invertible) worldToLocal = glm::inverse(localToWorld);
    inverseStale = false;
  }
  return invertible ? &worldToLocal : nullptr;
}

void Transform::SetLocalPosition(const Vec3& value) {
  localPosition = value;
  dirty = false;  // force the version on: it may have been read while dirty
  MarkDirty(false);
}
void Transform::SetLocalRotation(const Quat& value) {
  localRotation = glm::normalize(value);
  dirty = false;
  MarkDirty(true);
}
void Transform::SetLocalScale(const Vec3& value) {
  localScale = value;
  dirty = false;
  MarkDirty(true);
  MarkScaleChanged();
}

Vec3 Transform::Position() const {
  UpdateWorld();
  return worldPosition;
}
Quat Transform::Rotation() const {
  UpdateWorld();
  return worldRotation;
}
Vec3 Transform::LossyScale() const {
  UpdateWorld();
  return worldScale;
}
const Mat4& Transform::LocalToWorld() const {
  UpdateWorld();
  return localToWorld;
}

namespace {
// World point into the space of a transform. A zero scale somewhere above (a widget popping in from
// scale 0) has no inverse: the flattened axes map to 0 instead of filling the pose with NaN.
Vec3 PointToLocal(const Transform& space, const Vec3& world) {
  if (const Mat4* inverse = space.WorldToLocal()) return Vec3(*inverse * Vec4(world, 1.0f));
  const Vec3 scale = space.LossyScale();
  // Undoes translation, then rotation, then scale, one axis at a time. With no rotation, scale (2,
  // 0, 1) and an offset of (4, 3, 5), the result is (2, 0, 5).
  const Vec3 unrotated = glm::conjugate(space.Rotation()) * (world - space.Position());
  auto safeDiv = [](float v, float s) { return std::fabs(s) > 1e-12f ? v / s : 0.0f; };
  return Vec3(safeDiv(unrotated.x, scale.x), safeDiv(unrotated.y, scale.y), safeDiv(unrotated.z, scale.z));
}
}  // namespace

// Under a parent whose world pose is the identity, world and local values are the same (its inverse
// is the identity too): no product is needed.
void Transform::SetPosition(const Vec3& world) {
  if (parent) parent->UpdateWorld();
  if (parent && !parent->worldIdentity) {
    SetLocalPosition(PointToLocal(*parent, world));
  } else {
    SetLocalPosition(world);
  }
}

void Transform::SetRotation(const Quat& world) {
  if (parent) parent->UpdateWorld();
  SetLocalRotation(parent && !parent->worldIdentity ? glm::inverse(parent->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(const Vec3& world, const Quat& rotation) {
  SetPosition(world);
  SetRotation(rotation);
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(LocalToWorld() * Vec4(local, 1.0f)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return PointToLocal(*this, world); }

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
  const Vec3 forward = worldTarget - Position();
  // Below a distance of about 1e-6 there is no usable direction, so the rotation stays as it is.
  if (glm::dot(forward, forward) < 1e-12f) return;
  SetRotation(LookRotation(forward, up));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent) return;
  if (GetScene().destroying > 0 && GetSceneObject().IsDestroyRequested()) {
    ProgrammerError("Transform::SetParent: '" + GetSceneObject().Name() + "' is being destroyed and cannot move");
    return;
  }
  if (newParent == this || (newParent && newParent->IsChildOf(this))) {
    ProgrammerError("Transform::SetParent: '" + GetSceneObject().Name() +
                    "' cannot become a child of itself or its descendant");
    return;
  }
  const Vec3 pos = Position();
  const Quat rot = Rotation();
  const Vec3 scale = LossyScale();
  Scene& scene = GetScene();
  if (parent) {
    auto& siblings = parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else {
    scene.RemoveFromRoots(*this);
  }
  parent = newParent;
  ++scene.treeOrderVersion;
  if (parent) {
    parent->children.push_back(this);
  } else {
    scene.AddToRoots(*this);
  }
  MarkScaleChanged();
  if (worldPositionStays) {
    const Vec3 parentScale = parent ? parent->LossyScale() : Vec3(1);
    localScale = Vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                      parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                      parentScale.z != 0 ? scale.z / parentScale.z : scale.z);
    dirty = false;
    MarkDirty(true);
    SetPositionAndRotation(pos, rot);
  } else {
    dirty = false;
    MarkDirty(true);
  }
  GetSceneObject().PropagateActive(parent ? parent->GetSceneObject().ActiveInHierarchy() : true);
}

Transform* Transform::GetChild(size_t index) const {
  if (index >= children.size()) {
    ProgrammerError("Transform::GetChild: '" + GetSceneObject().Name() + "' has no child " + std::to_string(index));
    return nullptr;
  }
  return children[index];
}

// An empty path returns this transform, and empty segments are skipped, so "A//B" finds the same
// child as "A/B".
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->children) {
      if (child->GetSceneObject().Name() == segment) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent ? parent->children : GetScene().Roots();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent ? parent->children : GetScene().roots;
  ++GetScene().treeOrderVersion;
  list.erase(std::find(list.begin(), list.end(), this));
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent) t = t->parent;
  return t;
}

}  // namespace engine
