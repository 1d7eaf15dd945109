/*
 * Turns world-space ray queries into collider hits. Both public casts normalise and clamp their
 * input, set up a RayWalker and send it through the lazily built grid or, until that is due, the
 * broadphase tree. Hits come back as Bullet objects, whose user index selects the slot holding the
 * collider. Both casts share the scratch list in impl, so one must finish before another starts.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// Bullet wants a finite segment; very long rays are cut to a length no level reaches.
constexpr float kLongestRay = 1.0e5f;

// An infinite maxDistance is accepted and cut, while zero or negative ones fail without a log
// entry. Direction (0, 0, 5) with infinite distance gives dir (0, 0, 1) and maxDistance 1.0e5.
bool RayInput(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& dir) {
  const float len = glm::length(direction);
  if (!IsFinite(origin) || !std::isfinite(len) || len <= 0 || std::isnan(maxDistance)) {
    Log::Error("PhysicsWorld: ray cast with a non-finite origin or a zero or non-finite direction; no hit");
    return false;
  }
  // The walker's sphere test solves its quadratic for a unit direction, and only then is its ray
  // parameter a distance.
  dir = direction / len;
  maxDistance = std::min(maxDistance, kLongestRay);
  return maxDistance > 0;
}

}  // namespace

void PhysicsWorld::CastRay(RayWalker& walker, const Vec3& origin, const Vec3& end) {
  if (RayGrid* grid = impl->rayGrid.For(impl->revision, impl->world))
    grid->Walk(walker);
  else
    impl->broadphase.rayTest(ToBt(origin), ToBt(end), walker);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) {
  Vec3 dir;
  if (!RayInput(origin, direction, maxDistance, dir)) return false;
  impl->rayHits.clear();
  // The shift lines the layer bits up with the filter groups the walker tests them against.
  RayWalker walker(origin, dir, maxDistance, static_cast<int>(mask.bits << kLayerBitShift), false, impl->rayHits);
  CastRay(walker, origin, origin + dir * maxDistance);
  if (!walker.best) return false;
  const Slot& s = slots[static_cast<size_t>(walker.best->getUserIndex())];
  if (!s.raw) return false;
  hit.collider = s.raw;
  hit.object = &s.raw->GetSceneObject();
  hit.distance = walker.bestDistance;
  hit.point = origin + dir * walker.bestDistance;
  hit.normal = FromBt(walker.bestNormal);
  return true;
}

void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                              std::vector<RaycastHit>& out) {
  // Cleared before the input check, so a rejected ray leaves no stale hits.
  out.clear();
  Vec3 dir;
  if (!RayInput(origin, direction, maxDistance, dir)) return;
  impl->rayHits.clear();
  RayWalker walker(origin, dir, maxDistance, static_cast<int>(mask.bits << kLayerBitShift), true, impl->rayHits);
  CastRay(walker, origin, origin + dir * maxDistance);
  for (const RayCandidate& h : impl->rayHits) {
    const Slot& s = slots[static_cast<size_t>(h.object->getUserIndex())];
    if (!s.raw) continue;
    out.push_back({s.raw, &s.raw->GetSceneObject(), origin + dir * h.distance, FromBt(h.normal), h.distance});
  }
  // The tree is walked in no particular order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

}  // namespace engine
