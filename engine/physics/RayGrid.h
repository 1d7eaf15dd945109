#pragma once
// Ray casts over the physics world's Bullet objects: the walker that tests candidates in closed form,
// and the grid of collider boxes that rays walk once many follow a change. Private to the physics sources.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// One hit of a ray: the object, the surface normal and the distance along the ray.
struct RayCandidate {
  const btCollisionObject* object;
  btVector3 normal;
  float distance;
};

// Walks the broadphase tree along the ray and tests boxes and spheres exactly in closed form (Bullet's
// general convex cast costs microseconds per candidate); other shapes go through Bullet's own test.
// A ray that starts inside a volume does not hit it.
struct RayWalker final : btBroadphaseRayCallback {
  btVector3 from, dir;
  float maxDistance;
  int mask;
  bool all;
  std::vector<RayCandidate>& hits;  // every hit, when all
  const btCollisionObject* best = nullptr;
  btVector3 bestNormal;
  float bestDistance;

  RayWalker(const Vec3& o, const Vec3& d, float maxDist, int maskBits, bool allHits,
            std::vector<RayCandidate>& out)
      : from(o.x, o.y, o.z), dir(d.x, d.y, d.z), maxDistance(maxDist), mask(maskBits), all(allHits), hits(out),
        bestDistance(maxDist) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = maxDist;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    Consider(static_cast<const btCollisionObject*>(proxy->m_clientObject), proxy->m_collisionFilterGroup);
    return true;
  }

  void Consider(const btCollisionObject* object, int group) {
    if (!(group & mask)) return;
    float t;
    btVector3 normal;
    if (!Intersect(*object, t, normal) || t > (all ? maxDistance : bestDistance)) return;
    Accept(object, t, normal);
  }

  void Accept(const btCollisionObject* object, float t, btVector3 normal) {
    if (all) {
      hits.push_back({object, normal, t});
    } else {
      best = object;
      bestNormal = normal;
      bestDistance = t;
      m_lambda_max = t;  // nearer candidates only from here on
    }
  }

  // Closed-form slab test in the box's frame; an axis-aligned box skips the rotations.
  bool IntersectBox(const btMatrix3x3& basis, const btVector3& centre, const btVector3& h, bool aligned, float& t,
                    btVector3& normal) const {
    const btVector3 o = aligned ? from - centre : basis.transpose() * (from - centre);
    const btVector3 d = aligned ? dir : basis.transpose() * dir;
    float enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(d[i]) < 1e-12f) {
        if (o[i] < -h[i] || o[i] > h[i]) return false;
        continue;
      }
      float a = (-h[i] - o[i]) / d[i], b = (h[i] - o[i]) / d[i];
      if (a > b) std::swap(a, b);
      if (a > enter) {
        enter = a;
        axis = i;
      }
      leave = std::min(leave, b);
      if (enter > leave) return false;
    }
    if (axis < 0 || enter < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    normal = aligned ? n : basis * n;
    t = enter;
    return true;
  }

  // A box the grid keeps flat: no pointers to follow.
  void ConsiderBox(const btCollisionObject* object, int group, const btMatrix3x3& basis, const btVector3& centre,
                   const btVector3& h, bool aligned) {
    if (!(group & mask)) return;
    float t;
    btVector3 normal;
    if (!IntersectBox(basis, centre, h, aligned, t, normal) || t > (all ? maxDistance : bestDistance)) return;
    Accept(object, t, normal);
  }

  bool Intersect(const btCollisionObject& object, float& t, btVector3& normal) const {
    const btTransform& pose = object.getWorldTransform();
    const btCollisionShape* shape = object.getCollisionShape();
    switch (shape->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        return IntersectBox(pose.getBasis(), pose.getOrigin(), static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                            false, t, normal);
      case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape*>(shape)->getRadius();
        const btVector3 m = from - pose.getOrigin();
        const float b = m.dot(dir);
        const float c = m.length2() - r * r;
        if (c < 0) return false;  // starts inside
        const float disc = b * b - c;
        if (b > 0 || disc < 0) return false;
        t = -b - std::sqrt(disc);
        normal = (m + dir * t) / r;
        return true;
      }
      default: {
        const btVector3 to = from + dir * maxDistance;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(&object), shape, pose, cb);
        if (!cb.hasHit() || cb.m_closestHitFraction <= 0) return false;
        t = cb.m_closestHitFraction * maxDistance;
        normal = cb.m_hitNormalWorld;
        return true;
      }
    }
  }
};

// Collider AABBs binned in a flat uniform grid: walking cells along a ray touches a few small arrays
// where the broadphase tree walk chases pointers through every stretched leaf near the ray.
class RayGrid {
 public:
  // Bins the world's objects as they are now.
  void Build(const btCollisionWorld& world);
  // Walks the cells the ray crosses (3D DDA), testing each object once.
  void Walk(RayWalker& w);

 private:
  void Test(RayWalker& w, uint32_t k) const;

  btVector3 origin{0, 0, 0};  // the grid's low corner
  float cellSize = 1, inverseCell = 1;
  int n[3] = {0, 0, 0};
  std::vector<uint32_t> start;  // per cell, into items; one past the last cell at the end
  std::vector<uint32_t> items;  // indices into objects
  enum class Kind : uint8_t { ThroughObject, Box, AlignedBox };
  struct Flat {  // what a ray test reads, copied at build so the walk stays in these arrays
    btMatrix3x3 basis;
    btVector3 centre, half;
    int group;
    Kind kind;
  };
  std::vector<const btCollisionObject*> objects;
  std::vector<Flat> flat;
  std::vector<uint32_t> large;  // spans too many cells: tested by every query
  std::vector<uint32_t> stamp;  // per object: the query that last tested it
  uint32_t query = 0;
  std::vector<btVector3> boxes;  // build scratch: min, max per object
};

// When rays go through the grid: after a change of the world a few rays walk the broadphase tree;
// once more follow before the next change, the grid is built for the world as it now is.
class LazyRayGrid {
 public:
  // The grid for this revision of the world, built in this call when it is due; null: walk the tree.
  RayGrid* For(uint64_t revision, const btCollisionWorld& world);

 private:
  RayGrid grid;
  uint64_t builtAt = ~uint64_t(0);
  uint64_t seenAt = ~uint64_t(0);
  uint32_t raysSinceChange = 0;
};

}  // namespace engine
