#pragma once
// The parts of PhysicsWorld that its sources share (world set-up and sync, pair reports, report
// groups, ray casts): Bullet's world and filters and the per-collider slot. Not for other users.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/physics/GroupBroadphase.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayGrid.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeOverlap.h"

namespace engine {

// Bullet's own filter groups take the low six bits; layer i uses bit i + 6.
constexpr int kLayerBitShift = 6;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

// A well-mixed 64-bit value of a pair and a salt (splitmix64's finaliser): the same pair and salt
// always give the same value, and no slot order survives into it.
inline uint64_t MixPair(uint32_t a, uint32_t b, uint64_t salt) {
  uint64_t z = PairKey(a, b) ^ (salt * 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline bool IsTriggerObject(const btCollisionObject* o) { return !o->hasContactResponse(); }

// The report-group id a Bullet object carries as its second user index: only trigger volumes are
// grouped, so the pair filter decides on this one field without reading the object's flags.
inline int CarriedGroupId(const btCollisionObject& o, uint32_t groupId) {
  return IsTriggerObject(&o) ? static_cast<int>(groupId) : 0;
}

// Trigger pairs within one report group, except pairs held at their state of an earlier step until
// they stop touching.
struct GroupFilter {
  std::unordered_map<uint64_t, bool> held;  // pair key -> reported
  std::vector<uint32_t> heldCount;          // per slot: held pairs it is in

  static bool SameGroup(const btCollisionObject* a, const btCollisionObject* b) {
    const int id = a->getUserIndex2();
    return id != 0 && id == b->getUserIndex2();
  }
  bool IsHeld(uint32_t a, uint32_t b) const {
    if (held.empty() || (heldCount[a] == 0 && heldCount[b] == 0)) return false;
    return held.count(PairKey(a, b)) != 0;
  }
  bool Skips(const btCollisionObject* a, const btCollisionObject* b) const {
    return SameGroup(a, b) &&
           !IsHeld(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex()));
  }
};

// Pairs that can never produce a report or a response are dropped before the narrowphase: the layer
// matrix, trigger pairs within a report group, and solid pairs without a dynamic body.
struct PairFilter final : btOverlapFilterCallback {
  const GroupFilter* groups = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (groups->Skips(a, b)) return false;
    return IsTriggerObject(a) || IsTriggerObject(b) || !a->isStaticOrKinematicObject() ||
           !b->isStaticOrKinematicObject();
  }
};

// Trigger pairs of boxes and spheres bypass Bullet's narrowphase: a trigger needs only whether the
// volumes overlap, and the closed-form test costs a fraction of a contact manifold's upkeep.
struct TriggerDispatcher final : btCollisionDispatcher {
  std::vector<uint64_t> touching;  // such pairs found overlapping in the current step
  const GroupFilter* groups = nullptr;

  explicit TriggerDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {
    setNearCallback(&Near);
  }

  static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((IsTriggerObject(a) || IsTriggerObject(b)) && HasClosedFormOverlap(*a, *b)) {
      auto& self = static_cast<TriggerDispatcher&>(dispatcher);
      // A pair made before its colliders joined one group stays in Bullet's cache: skipped here.
      if (!self.groups->Skips(a, b) && dispatcher.needsCollision(a, b) && VolumesOverlap(*a, *b))
        self.touching.push_back(PairKey(static_cast<uint32_t>(a->getUserIndex()), static_cast<uint32_t>(b->getUserIndex())));
      return;
    }
    defaultNearCallback(pair, dispatcher, info);
  }

  // The world's dispatch info asks the island manager to order each island's contacts by the bodies'
  // broadphase ids, so the solver's order never follows the order in which the broadphase found its
  // pairs. The same flag would have Bullet sort every pair before this walk: not needed for that.
  void dispatchAllCollisionPairs(btOverlappingPairCache* cache, const btDispatcherInfo& info, btDispatcher* dispatcher) override {
    btDispatcherInfo unsorted = info;
    unsorted.m_deterministicOverlappingPairs = false;
    btCollisionDispatcher::dispatchAllCollisionPairs(cache, unsorted, dispatcher);
  }
};

// Only moving bodies have their boxes refreshed by the step: a static collider or kinematic body
// gets its box when its pose is synced, so one at rest costs no refresh (and a static one's leaf sits
// in the broadphase's tree of resting leaves, which is not walked against itself).
struct DynamicsWorld final : btDiscreteDynamicsWorld {
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isStaticOrKinematicObject() && body->isActive()) updateSingleAabb(body);
    }
  }
};

struct PhysicsWorld::Impl {
  uint64_t revision = 0;  // moves whenever a pose, shape or membership of the Bullet world may change
  uint64_t steps = 0;     // steps taken, salting the order in which a step's enters are told
  LazyRayGrid rayGrid;
  std::vector<RayCandidate> rayHits;  // a query's hits, reused
  GroupFilter groups;
  btDefaultCollisionConfiguration configuration;
  TriggerDispatcher dispatcher{&configuration};
  GroupBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
  Impl() {
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    filter.groups = &groups;
    dispatcher.groups = &groups;
  }
};

struct PhysicsWorld::Slot {
  // Hot fields first: the per-step sync walks every slot.
  Collider* raw = nullptr;           // valid while registered: a collider leaves in OnDisable, before it dies
  Transform* transform = nullptr;    // its object's, valid as long as raw
  uint32_t version = 0;
  uint32_t scaleVersion = 0;
  bool dynamic = false;
  bool inWorld = false;
  bool dirty = false;
  bool boxForm = false;  // a resting or kinematic box or capsule: its box follows from localHalf
  bool staticObject = false;  // Bullet's static flag of its object (kinematic bodies have it too)
  int layer = 0;
  // The pose's rotation as last given to Bullet, with what follows from it: while a unit only walks,
  // a sync moves the origin and the box without turning anything.
  Quat poseRotation{1, 0, 0, 0};
  Vec3 turnedOffset{0};  // offset turned by poseRotation
  Vec3 extent{0};        // half size of the world box (boxForm only), margin and threshold aside
  btBroadphaseProxy* proxy = nullptr;  // its object's broadphase leaf while in the world
  Vec3 localHalf{0};     // half size of the shape's box at rest, as its own getAabb makes it
  uint32_t groupId = 0;  // the report-group id its Bullet object carries
  std::shared_ptr<const ReportGroup> group;
  Ref<Collider> collider;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody when it has a Rigidbody
  Rigidbody* body = nullptr;                  // the enabled Rigidbody on the object, if any
  uint32_t generation = 1;  // moves when the Bullet object is rebuilt or the slot is freed
  Vec3 scale{1};
  Vec3 offset{0};  // scaled center in the object's rotated frame
  Vec3 preStepVelocity{0};  // what contacts of the step report: the solver has cancelled it afterwards
  std::string lastError;  // bad input already logged, so a fault is reported once
};

}  // namespace engine
