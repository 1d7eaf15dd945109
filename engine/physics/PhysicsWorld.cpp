#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/ShapeOverlap.h"

namespace engine {

namespace {

// Bullet's own filter groups take the low six bits; layer i uses bit i + 6.
constexpr int kLayerBitShift = 6;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

bool IsTriggerObject(const btCollisionObject* o) { return !o->hasContactResponse(); }

// Trigger pairs within one report group (the group id travels as the Bullet object's second user
// index), except pairs held at their state of an earlier step until they stop touching.
struct GroupFilter {
  std::unordered_map<uint64_t, bool> held;  // pair key -> reported
  std::vector<uint32_t> heldCount;          // per slot: held pairs it is in

  static bool SameGroup(const btCollisionObject* a, const btCollisionObject* b) {
    const int id = a->getUserIndex2();
    return id != 0 && id == b->getUserIndex2() && IsTriggerObject(a) && IsTriggerObject(b);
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
};

}  // namespace

// Collider AABBs binned in a flat uniform grid, rebuilt lazily once enough rays follow a change of the
// world: walking cells along a ray touches a few small arrays where the broadphase tree walk chases
// pointers through every stretched leaf near the ray.
struct RayGrid {
  uint64_t builtAt = ~uint64_t(0);
  uint64_t seenAt = ~uint64_t(0);
  uint32_t queriesSinceChange = 0;
  btVector3 lo{0, 0, 0};
  float cell = 1, inverseCell = 1;
  int n[3] = {0, 0, 0};
  std::vector<uint32_t> start;  // per cell, into items; one past the last cell at the end
  std::vector<uint32_t> items;  // indices into objects
  struct Flat {  // what a ray test reads, copied at build so the walk stays in these arrays
    btMatrix3x3 basis;
    btVector3 centre, half;
    int group;
    int kind;  // 0 through the object, 1 box, 2 axis-aligned box
  };
  std::vector<const btCollisionObject*> objects;
  std::vector<Flat> flat;
  std::vector<uint32_t> large;  // spans too many cells: tested by every query
  std::vector<uint32_t> stamp;  // per object: the query that last tested it
  uint32_t query = 0;
  std::vector<btVector3> boxes;  // build scratch: min, max per object
};

struct PhysicsWorld::Impl {
  uint64_t revision = 0;  // moves whenever a pose, shape or membership of the Bullet world may change
  RayGrid rayGrid;
  GroupFilter groups;
  btDefaultCollisionConfiguration configuration;
  TriggerDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  PairFilter filter;
  Impl() {
    broadphase.m_deferedcollide = true;
    world.setForceUpdateAllAabbs(false);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    filter.groups = &groups;
    dispatcher.groups = &groups;
    // Leaves stretched ahead of their motion by one half size: a walking unit is reinserted in the
    // tree every few steps instead of every step; the closed-form trigger tests absorb the extra pairs.
    broadphase.setVelocityPrediction(1.0f);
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
  int layer = 0;
  uint32_t groupId = 0;  // the report-group id its Bullet object carries
  std::shared_ptr<const ReportGroup> group;
  Ref<Collider> collider;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody when it has a Rigidbody
  Rigidbody* body = nullptr;                  // the enabled Rigidbody on the object, if any
  uint32_t generation = 1;  // moves when the Bullet object is rebuilt or the slot is freed
  uint32_t occupant = 1;    // moves only when the slot is freed: same collider while it stays
  Vec3 scale{1};
  Vec3 offset{0};  // scaled center in the object's rotated frame
  Vec3 preStepVelocity{0};  // what contacts of the step report: the solver has cancelled it afterwards
  std::string lastError;  // bad input already logged, so a fault is reported once
};

PhysicsWorld::PhysicsWorld(Scene& sceneIn, PhysicsSettings settingsIn)
    : scene(sceneIn), settings(std::move(settingsIn)), impl(std::make_unique<Impl>()) {
  impl->world.setGravity(ToBt(gravity));
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& s : slots) {
    if (s.inWorld) impl->world.removeCollisionObject(s.object.get());
    if (s.raw) {
      s.raw->world = nullptr;
      s.raw->slot = -1;
    }
  }
}

PhysicsWorld& AddPhysics(Scene& scene, PhysicsSettings settings) {
  return scene.AddSystem<PhysicsWorld>(scene, std::move(settings));
}

bool PhysicsWorld::SlotInWorld(int32_t index) const {
  return index >= 0 && static_cast<size_t>(index) < slots.size() && slots[static_cast<size_t>(index)].inWorld;
}

size_t PhysicsWorld::ColliderCount() const { return slots.size() - freeSlots.size(); }

void PhysicsWorld::SetGravity(const Vec3& value) {
  gravity = value;
  impl->world.setGravity(ToBt(value));
  for (auto& s : slots)
    if (s.inWorld && s.dynamic && s.body && s.body->UseGravity()) static_cast<btRigidBody*>(s.object.get())->setGravity(ToBt(value));
}

void PhysicsWorld::Add(Collider& collider) {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  Slot& s = slots[index];
  s.collider = Ref<Collider>(&collider);
  s.raw = &collider;
  s.transform = &collider.GetTransform();
  s.lastError.clear();
  s.dirty = false;
  s.group = collider.GetReportGroup();
  s.groupId = s.group ? s.group->id : 0;  // a newcomer touches nothing yet
  if (impl->groups.heldCount.size() < slots.size()) impl->groups.heldCount.resize(slots.size(), 0);
  collider.world = this;
  collider.slot = static_cast<int32_t>(index);
  Build(index);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.slot < 0) return;
  const auto index = static_cast<uint32_t>(collider.slot);
  EndPairsOf(index, true);
  Unbuild(index);
  Slot& s = slots[index];
  s.collider = nullptr;
  s.raw = nullptr;
  s.transform = nullptr;
  s.body = nullptr;
  s.dirty = false;
  s.group.reset();
  s.groupId = 0;
  ++s.generation;
  ++s.occupant;
  collider.world = nullptr;
  collider.slot = -1;
  freeSlots.push_back(index);
}

void PhysicsWorld::ReportGroupChanged(Collider& collider) {
  if (collider.slot >= 0) slots[static_cast<size_t>(collider.slot)].group = collider.GetReportGroup();
}

void PhysicsWorld::MarkDirty(Collider& collider) {
  if (collider.slot < 0) return;
  Slot& s = slots[static_cast<size_t>(collider.slot)];
  // No game code runs inside Bullet's step; should one ever, the rebuild waits for the next sync.
  if (stepping)
    s.dirty = true;
  else
    Build(static_cast<uint32_t>(collider.slot));
}

btRigidBody* PhysicsWorld::BodyOf(const Rigidbody& rb) const {
  for (const auto& c : rb.GetSceneObject().Components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (!collider || collider->slot < 0) continue;
    const Slot& s = slots[static_cast<size_t>(collider->slot)];
    if (s.inWorld && s.body == &rb) return static_cast<btRigidBody*>(s.object.get());
  }
  return nullptr;
}

void PhysicsWorld::RigidbodyChanged(SceneObject& object) {
  for (const auto& c : object.Components())
    if (auto* collider = dynamic_cast<Collider*>(c.get())) MarkDirty(*collider);
}

void PhysicsWorld::Unbuild(uint32_t index) {
  Slot& s = slots[index];
  ++impl->revision;
  if (s.inWorld) {
    impl->world.removeCollisionObject(s.object.get());
    if (s.dynamic) --dynamicCount;
  }
  s.inWorld = false;
  s.object.reset();
  s.shape.reset();
}

bool PhysicsWorld::Build(uint32_t index) {
  Slot& s = slots[index];
  ++impl->revision;
  Collider& c = *s.raw;
  SceneObject& owner = c.GetSceneObject();
  Transform& t = owner.GetTransform();
  const bool wasInWorld = s.inWorld;
  Unbuild(index);
  // Reports still queued for this slot may point at manifolds that went with the old object.
  ++s.generation;
  s.version = t.Version();
  s.scaleVersion = t.ScaleVersion();
  s.layer = owner.Layer();
  s.scale = glm::abs(t.LossyScale());

  auto fail = [&](const std::string& why) {
    const std::string message = std::string(c.TypeName()) + " on '" + owner.Name() + "': " + why;
    if (message != s.lastError) Log::Error(message + "; left out of the physics world");
    s.lastError = message;
    if (wasInWorld) EndPairsOf(index, true);
    return false;
  };
  if (s.layer < 0 || s.layer >= kPhysicsLayerCount)
    return fail("layer " + std::to_string(s.layer) + " is not a physics layer");
  const Vec3 position = t.Position();
  const Quat rotation = t.Rotation();
  if (!IsFinite(position) || !IsFinite(s.scale) || !std::isfinite(rotation.w)) return fail("position or scale is not finite");
  if (!IsFinite(c.Center())) return fail("center is not finite");
  std::string why;
  s.shape = c.CreateShape(s.scale, why);
  if (!s.shape) return fail(why);
  s.offset = c.Center() * t.LossyScale();

  s.body = c.AttachedRigidbody();
  const bool kinematic = s.body && s.body->IsKinematic();
  s.dynamic = s.body && !kinematic;
  btTransform pose(ToBt(rotation), ToBt(position + rotation * s.offset));
  int flags = 0;
  if (s.body) {
    const float mass = s.dynamic ? s.body->Mass() : 0.0f;
    if (s.dynamic && !(mass > 0 && std::isfinite(mass))) return fail("Rigidbody mass must be positive");
    btVector3 inertia(0, 0, 0);
    if (s.dynamic) s.shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s.shape.get(), inertia);
    info.m_startWorldTransform = pose;
    auto rb = std::make_unique<btRigidBody>(info);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setFlags(rb->getFlags() | flags);
    if (s.dynamic && !s.body->UseGravity()) rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (s.dynamic && s.body->GetCollisionDetectionMode() != CollisionDetectionMode::Discrete) {
      const Vec3 h = c.LocalHalfExtents(s.scale);
      const float minHalf = std::min({h.x, h.y, h.z});
      rb->setCcdMotionThreshold(minHalf);
      rb->setCcdSweptSphereRadius(minHalf * 0.9f);
    }
    s.object = std::move(rb);
  } else {
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setWorldTransform(pose);
    s.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  btCollisionObject& o = *s.object;
  if (c.IsTrigger()) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (!s.dynamic) o.setActivationState(DISABLE_DEACTIVATION);
  o.setUserIndex(static_cast<int>(index));
  o.setUserIndex2(static_cast<int>(s.groupId));
  const int group = 1 << (s.layer + kLayerBitShift);
  const int mask = static_cast<int>(settings.matrix.MaskOf(s.layer).bits << kLayerBitShift);
  if (s.body) {
    auto* rb = static_cast<btRigidBody*>(&o);
    impl->world.addRigidBody(rb, group, mask);
    if (s.dynamic) {
      rb->setGravity(s.body->UseGravity() ? ToBt(gravity) : btVector3(0, 0, 0));
      rb->activate(true);
    }
  } else {
    impl->world.addCollisionObject(&o, group, mask);
  }
  s.inWorld = true;
  if (s.dynamic && ++dynamicCount == 1) {
    // Steps without dynamic bodies skip Bullet's kinematic bookkeeping: start every kinematic motion here.
    for (auto& k : slots)
      if (k.inWorld && k.body && !k.dynamic)
        static_cast<btRigidBody&>(*k.object).setInterpolationWorldTransform(k.object->getWorldTransform());
  }
  s.lastError.clear();
  return true;
}

void PhysicsWorld::SyncSlot(uint32_t index) {
  Slot& s = slots[index];
  Transform& t = *s.transform;
  const uint32_t version = t.Version();
  const int layer = t.GetSceneObject().Layer();
  if (version == s.version && !s.dirty && layer == s.layer) return;  // the common case
  if (s.dirty || layer != s.layer) {
    s.dirty = false;
    Build(index);
    return;
  }
  if (version == s.version) return;
  if (!s.inWorld) {
    Build(index);
    return;
  }
  if (t.ScaleVersion() != s.scaleVersion) {
    s.scaleVersion = t.ScaleVersion();
    if (glm::abs(t.LossyScale()) != s.scale) {
      Build(index);
      return;
    }
  }
  s.version = version;
  const Vec3 position = t.Position();
  const Quat rotation = t.Rotation();
  if (!IsFinite(position) || !std::isfinite(rotation.w)) {
    Build(index);  // reports and leaves the world
    return;
  }
  btTransform pose(ToBt(rotation), ToBt(position + rotation * s.offset));
  btCollisionObject& o = *s.object;
  o.setWorldTransform(pose);
  ++impl->revision;
  if (s.dynamic) {
    auto& rb = static_cast<btRigidBody&>(o);
    rb.setInterpolationWorldTransform(pose);
    rb.activate(true);
  } else if (!s.body) {
    impl->world.updateSingleAabb(&o);  // static objects are skipped by the world's own AABB pass
  }
}

void PhysicsWorld::SyncTransforms() {
  for (uint32_t i = 0; i < slots.size(); ++i)
    if (slots[i].raw) SyncSlot(i);
}

void PhysicsWorld::OnFrame(FramePhase phase) {
  if (phase != FramePhase::Physics) return;
  const Time& time = scene.GetTime();
  const float fixed = time.fixedDeltaTime;
  if (!(fixed > 0)) return;
  accumulator += std::min(time.deltaTime, maximumDeltaTime);
  // A small tolerance keeps frames of exactly n steps from losing one to rounding.
  while (accumulator >= fixed * 0.9999f) {
    accumulator -= fixed;
    Step(fixed);
  }
  accumulator = std::max(accumulator, 0.0f);
}

void PhysicsWorld::Step(float dt) {
  ApplyReportGroups();
  SyncTransforms();
  for (auto& s : slots) {
    if (dynamicCount == 0) break;
    if (!s.inWorld || !s.dynamic || !s.body) continue;
    Rigidbody& rb = *s.body;
    auto& body = static_cast<btRigidBody&>(*s.object);
    s.preStepVelocity = FromBt(body.getLinearVelocity() + body.getGravity() * dt);
    if (rb.hasPendingVelocity) {
      body.setLinearVelocity(ToBt(rb.pendingVelocity));
      rb.hasPendingVelocity = false;
      body.activate(true);
    }
    if (rb.pendingForce != Vec3(0) || rb.pendingTorque != Vec3(0)) {
      // Torques were taken about the object's position; move them to the centre of mass.
      const Vec3 toCentre = FromBt(body.getWorldTransform().getBasis() * ToBt(s.offset));
      body.applyCentralForce(ToBt(rb.pendingForce));
      body.applyTorque(ToBt(rb.pendingTorque - glm::cross(toCentre, rb.pendingForce)));
      body.activate(true);
      rb.pendingForce = Vec3(0);
      rb.pendingTorque = Vec3(0);
    }
  }

  // Bullet keeps old manifold points while their depth along the normal stays negative, so a volume
  // that slid out along the normal would still read as touching; triggers need no warm start, so
  // their points are found afresh every step.
  TriggerDispatcher& dispatcher = impl->dispatcher;
  for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() > 0 && (IsTriggerObject(m->getBody0()) || IsTriggerObject(m->getBody1()))) m->clearManifold();
  }
  dispatcher.touching.clear();

  stepping = true;
  if (dynamicCount > 0) {
    impl->world.stepSimulation(dt, 0, dt);
  } else {
    // Nothing to integrate or solve: collision detection is all a step needs.
    impl->world.performDiscreteCollisionDetection();
  }
  stepping = false;
  ++impl->revision;

  // Dynamic bodies drive their transforms; remember the version so the next sync skips them.
  for (auto& s : slots) {
    if (dynamicCount == 0) break;
    if (!s.inWorld || !s.dynamic || !s.object->isActive()) continue;
    const btTransform& pose = s.object->getWorldTransform();
    const Quat rotation = FromBt(pose.getRotation());
    Transform& t = s.raw->GetTransform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()) - rotation * s.offset, rotation);
    s.version = t.Version();
  }

  // Touching pairs: closed-form overlaps and manifolds with a point of negative distance, not bounding boxes.
  nextTriggerPairs.clear();
  nextCollisionPairs.clear();
  auto consider = [&](uint32_t a, uint32_t b, const btPersistentManifold* m, bool trigger) {
    const Slot& sa = slots[a];
    const Slot& sb = slots[b];
    if (!sa.raw || !sb.raw) return;
    SceneObject& oa = sa.raw->GetSceneObject();
    SceneObject& ob = sb.raw->GetSceneObject();
    // Colliders of one object never report each other; a side already on its way out reports no more.
    if (&oa == &ob || oa.IsDestroyRequested() || ob.IsDestroyRequested() || sa.raw->IsDestroyRequested() ||
        sb.raw->IsDestroyRequested())
      return;
    if (trigger)
      nextTriggerPairs.push_back({PairKey(a, b), m});
    else if (sa.dynamic || sb.dynamic)
      nextCollisionPairs.push_back({PairKey(a, b), m});
  };
  for (const uint64_t key : dispatcher.touching)
    consider(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key & 0xffffffffu), nullptr, true);
  const int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    bool touching = false;
    for (int p = 0; p < points && !touching; ++p) touching = m->getContactPoint(p).getDistance() < 0;
    if (!touching) continue;
    consider(static_cast<uint32_t>(m->getBody0()->getUserIndex()), static_cast<uint32_t>(m->getBody1()->getUserIndex()),
             m, IsTriggerObject(m->getBody0()) || IsTriggerObject(m->getBody1()));
  }
  auto sortUnique = [](std::vector<Pair>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }), v.end());
  };
  sortUnique(nextTriggerPairs);
  sortUnique(nextCollisionPairs);
  ResolveHeld(nextTriggerPairs);

  events.clear();
  Diff(triggerPairs, nextTriggerPairs, true, events, slots);
  Diff(collisionPairs, nextCollisionPairs, false, events, slots);
  triggerPairs.swap(nextTriggerPairs);
  collisionPairs.swap(nextCollisionPairs);
  // Exits first, then enters, then stays, so a receiver sees a pair end before another begins.
  std::stable_partition(events.begin(), events.end(), [](const Event& e) { return e.report == Report::Exit; });
  std::stable_partition(std::find_if(events.begin(), events.end(), [](const Event& e) { return e.report != Report::Exit; }),
                        events.end(), [](const Event& e) { return e.report == Report::Enter; });
  // Handlers may add, remove or destroy colliders; the event list is ours and each event checks
  // that both slots still hold the colliders it was made for.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event e = events[i];
    Deliver(e);
  }
}

void PhysicsWorld::Diff(const std::vector<Pair>& prev, const std::vector<Pair>& cur, bool trigger,
                        std::vector<Event>& out, const std::vector<Slot>& slotList) {
  auto make = [&](const Pair& p, Report r, const btPersistentManifold* m) {
    const auto a = static_cast<uint32_t>(p.key >> 32);
    const auto b = static_cast<uint32_t>(p.key & 0xffffffffu);
    out.push_back({a, b, slotList[a].generation, slotList[b].generation, slotList[a].occupant, slotList[b].occupant, r,
                   trigger, m});
  };
  size_t i = 0, j = 0;
  while (i < prev.size() || j < cur.size()) {
    if (j == cur.size() || (i < prev.size() && prev[i].key < cur[j].key)) {
      make(prev[i++], Report::Exit, nullptr);
    } else if (i == prev.size() || cur[j].key < prev[i].key) {
      make(cur[j], Report::Enter, cur[j].manifold);
      ++j;
    } else {
      make(cur[j], Report::Stay, cur[j].manifold);
      ++i;
      ++j;
    }
  }
}

void PhysicsWorld::ApplyReportGroups() {
  groupChanges.clear();
  for (uint32_t i = 0; i < slots.size(); ++i) {
    const Slot& s = slots[i];
    if (s.inWorld && (s.group ? s.group->id : 0) != s.groupId) groupChanges.push_back(i);
  }
  if (groupChanges.empty()) return;
  auto newId = [&](uint32_t i) { return slots[i].group ? slots[i].group->id : 0u; };
  auto sameGroup = [](uint32_t x, uint32_t y) { return x != 0 && x == y; };
  auto bothTriggers = [&](uint32_t a, uint32_t b) {
    return IsTriggerObject(slots[a].object.get()) && IsTriggerObject(slots[b].object.get());
  };
  auto changing = [&](uint32_t i) { return slots[i].groupId != newId(i); };
  // Reported pairs that the new ids would drop go on being reported.
  for (const Pair& p : triggerPairs) {
    const auto a = static_cast<uint32_t>(p.key >> 32), b = static_cast<uint32_t>(p.key & 0xffffffffu);
    if ((changing(a) || changing(b)) && bothTriggers(a, b) && sameGroup(newId(a), newId(b))) Hold(a, b, true);
  }
  // Touching pairs that the old ids kept unpaired stay unreported; the Bullet objects still hold the
  // poses of the last step, so this is the touching of that step.
  struct Finder final : btBroadphaseAabbCallback {
    std::vector<uint32_t> found;
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(static_cast<uint32_t>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex()));
      return true;
    }
  } finder;
  for (const uint32_t a : groupChanges) {
    const btCollisionObject& oa = *slots[a].object;
    btVector3 lo, hi;
    oa.getCollisionShape()->getAabb(oa.getWorldTransform(), lo, hi);
    finder.found.clear();
    impl->broadphase.aabbTest(lo, hi, finder);
    for (const uint32_t b : finder.found) {
      if (b == a || !slots[b].inWorld || !bothTriggers(a, b)) continue;
      if (!sameGroup(slots[a].groupId, slots[b].groupId) || sameGroup(newId(a), newId(b))) continue;
      const btCollisionObject& ob = *slots[b].object;
      const btBroadphaseProxy* pa = oa.getBroadphaseHandle();
      const btBroadphaseProxy* pb = ob.getBroadphaseHandle();
      if (!(pa->m_collisionFilterGroup & pb->m_collisionFilterMask) || !(pb->m_collisionFilterGroup & pa->m_collisionFilterMask))
        continue;
      if (HasClosedFormOverlap(oa, ob) && VolumesOverlap(oa, ob)) Hold(a, b, false);
    }
  }
  for (const uint32_t a : groupChanges) {
    Slot& s = slots[a];
    s.groupId = newId(a);
    s.object->setUserIndex2(static_cast<int>(s.groupId));
    // A resting leaf is not paired again by the broadphase unless it counts as moved.
    btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
    impl->broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &impl->dispatcher);
  }
}

void PhysicsWorld::Hold(uint32_t a, uint32_t b, bool reported) {
  GroupFilter& g = impl->groups;
  if (!g.held.emplace(PairKey(a, b), reported).second) return;  // already held: keeps its state
  ++g.heldCount[a];
  ++g.heldCount[b];
}

void PhysicsWorld::ReleaseHeld(uint32_t index) {
  GroupFilter& g = impl->groups;
  if (g.heldCount[index] == 0) return;
  for (auto it = g.held.begin(); it != g.held.end();) {
    const auto a = static_cast<uint32_t>(it->first >> 32), b = static_cast<uint32_t>(it->first & 0xffffffffu);
    if (a != index && b != index) {
      ++it;
      continue;
    }
    --g.heldCount[a];
    --g.heldCount[b];
    it = g.held.erase(it);
  }
}

void PhysicsWorld::ResolveHeld(std::vector<Pair>& pairs) {
  GroupFilter& g = impl->groups;
  if (g.held.empty()) return;
  std::vector<uint64_t> unreported;
  for (auto it = g.held.begin(); it != g.held.end();) {
    if (!std::binary_search(pairs.begin(), pairs.end(), Pair{it->first, nullptr})) {
      --g.heldCount[static_cast<uint32_t>(it->first >> 32)];
      --g.heldCount[static_cast<uint32_t>(it->first & 0xffffffffu)];
      it = g.held.erase(it);
      continue;
    }
    if (!it->second) unreported.push_back(it->first);
    ++it;
  }
  if (unreported.empty()) return;
  std::sort(unreported.begin(), unreported.end());
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                             [&](const Pair& p) { return std::binary_search(unreported.begin(), unreported.end(), p.key); }),
              pairs.end());
}

void PhysicsWorld::EndPairsOf(uint32_t index, bool deliver) {
  ReleaseHeld(index);
  // Exits of a collider that leaves: taken out of the sets first, so handlers see a consistent world.
  std::vector<Event> exits;
  for (int kind = 0; kind < 2; ++kind) {
    auto& pairs = kind == 0 ? triggerPairs : collisionPairs;
    auto end = std::remove_if(pairs.begin(), pairs.end(), [&](const Pair& p) {
      const auto a = static_cast<uint32_t>(p.key >> 32);
      const auto b = static_cast<uint32_t>(p.key & 0xffffffffu);
      if (a != index && b != index) return false;
      exits.push_back({a, b, slots[a].generation, slots[b].generation, slots[a].occupant, slots[b].occupant,
                       Report::Exit, kind == 0, nullptr});
      return true;
    });
    pairs.erase(end, pairs.end());
  }
  if (!deliver) return;
  for (const Event& e : exits) Deliver(e);
}

void PhysicsWorld::Deliver(const Event& e) {
  if (e.a >= slots.size() || e.b >= slots.size()) return;
  Slot& sa = slots[e.a];
  Slot& sb = slots[e.b];
  if (!sa.raw || !sb.raw) return;
  Ref<Collider> ra = sa.collider, rb = sb.collider;
  if (e.trigger) {
    // A trigger report carries no contact data, so a collider rebuilt since (a warrior that died and
    // became a falling body) still hears of a pair that touched; one that left the world does not.
    auto same = [&] { return slots[e.a].occupant == e.occA && slots[e.b].occupant == e.occB; };
    if (!same()) return;
    DeliverTrigger(*sa.raw, *sb.raw, e.report);
    // The first side's handlers may have removed either collider.
    if (ra && rb && same()) DeliverTrigger(*rb.Get(), *ra.Get(), e.report);
    return;
  }
  // Collision reports read the manifold, which goes with a rebuilt object.
  if (sa.generation != e.genA || sb.generation != e.genB) return;
  const bool body0IsA = e.manifold && e.manifold->getBody0()->getUserIndex() == static_cast<int>(e.a);
  {
    const Vec3 va = sa.dynamic ? sa.preStepVelocity : Vec3(0);
    const Vec3 vb = sb.dynamic ? sb.preStepVelocity : Vec3(0);
    DeliverCollision(*sa.raw, *sb.raw, e.report, e.manifold, body0IsA, vb - va);
    if (ra && rb && slots[e.a].generation == e.genA && slots[e.b].generation == e.genB)
      DeliverCollision(*rb.Get(), *ra.Get(), e.report, e.manifold, !body0IsA, va - vb);
  }
}

namespace {
// Receivers on an object that is being destroyed or deactivated get nothing.
bool Receives(const Component& c) {
  const SceneObject& o = c.GetSceneObject();
  return c.IsActiveAndEnabled() && !c.IsDestroyRequested() && o.ActiveInHierarchy() && !o.IsDestroyRequested();
}
}  // namespace

void PhysicsWorld::RefreshReceivers(Collider& self) {
  const auto& components = self.GetSceneObject().Components();
  const Handle last = components.back()->GetHandle();
  if (self.receiversCount == components.size() && self.receiversLast == last) return;
  self.receivers.clear();
  for (const auto& c : components) {
    auto* t = dynamic_cast<ITriggerReceiver*>(c.get());
    auto* k = dynamic_cast<ICollisionReceiver*>(c.get());
    if (t || k) self.receivers.push_back({Ref<Component>(c.get()), t, k});
  }
  self.receiversCount = components.size();
  self.receiversLast = last;
}

void PhysicsWorld::DeliverTrigger(Collider& self, Collider& other, Report report) {
  SceneObject& object = self.GetSceneObject();
  if (object.IsDestroyRequested()) return;
  RefreshReceivers(self);
  Ref<Collider> otherRef(&other);
  for (size_t i = 0; i < self.receivers.size(); ++i) {
    const Collider::Receiver r = self.receivers[i];
    Component* c = r.component.Get();
    if (!r.trigger || !c || !Receives(*c)) continue;
    if (!otherRef) return;
    switch (report) {
      case Report::Enter: r.trigger->OnTriggerEnter(other); break;
      case Report::Stay: r.trigger->OnTriggerStay(other); break;
      case Report::Exit: r.trigger->OnTriggerExit(other); break;
    }
  }
}

void PhysicsWorld::DeliverCollision(Collider& self, Collider& other, Report report, const btPersistentManifold* manifold,
                                    bool selfIsBody0, const Vec3& relativeVelocity) {
  SceneObject& object = self.GetSceneObject();
  if (object.IsDestroyRequested()) return;
  Collision& col = scratch;
  col.collider = &other;
  col.rigidbody = other.AttachedRigidbody();
  col.contacts.clear();
  col.relativeVelocity = relativeVelocity;
  if (manifold && report != Report::Exit) {
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& pt = manifold->getContactPoint(p);
      // Bullet's normal points from body 1 towards body 0.
      const Vec3 n = FromBt(pt.m_normalWorldOnB);
      col.contacts.push_back({(FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f,
                              selfIsBody0 ? n : -n, pt.getDistance()});
    }
  }
  RefreshReceivers(self);
  Ref<Collider> otherRef(&other);
  for (size_t i = 0; i < self.receivers.size(); ++i) {
    const Collider::Receiver r = self.receivers[i];
    Component* c = r.component.Get();
    if (!r.collision || !c || !Receives(*c)) continue;
    if (!otherRef) return;
    switch (report) {
      case Report::Enter: r.collision->OnCollisionEnter(col); break;
      case Report::Stay: r.collision->OnCollisionStay(col); break;
      case Report::Exit: r.collision->OnCollisionExit(col); break;
    }
  }
}

namespace {

// Bullet wants a finite segment; very long rays are cut to a length no level reaches.
constexpr float kLongestRay = 1.0e5f;

bool RayInput(const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& dir) {
  const float len = glm::length(direction);
  if (!IsFinite(origin) || !std::isfinite(len) || len <= 0 || std::isnan(maxDistance)) {
    Log::Error("PhysicsWorld: ray cast with a non-finite origin or a zero or non-finite direction; no hit");
    return false;
  }
  dir = direction / len;
  maxDistance = std::min(maxDistance, kLongestRay);
  return maxDistance > 0;
}

// Walks the broadphase tree along the ray and tests boxes and spheres exactly in closed form (Bullet's
// general convex cast costs microseconds per candidate); other shapes go through Bullet's own test.
// A ray that starts inside a volume does not hit it.
struct RayWalker final : btBroadphaseRayCallback {
  btVector3 from, dir;
  float maxDistance;
  int mask;
  bool all;
  std::vector<std::pair<const btCollisionObject*, btVector3>>& hits;  // object, normal; distance in w
  const btCollisionObject* best = nullptr;
  btVector3 bestNormal;
  float bestDistance;

  RayWalker(const Vec3& o, const Vec3& d, float maxDist, int maskBits, bool allHits,
            std::vector<std::pair<const btCollisionObject*, btVector3>>& out)
      : from(ToBt(o)), dir(ToBt(d)), maxDistance(maxDist), mask(maskBits), all(allHits), hits(out),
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
      normal.setW(t);
      hits.push_back({object, normal});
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

constexpr uint32_t kRaysBeforeGrid = 16;  // a few rays after a change are cheaper through the tree
constexpr float kGridCell = 2.0f;
constexpr int kLargeCells = 8;  // objects wider than this many cells on an axis skip the grid

void BuildRayGrid(RayGrid& g, const btCollisionWorld& world) {
  g.objects.clear();
  g.flat.clear();
  g.large.clear();
  g.boxes.clear();
  g.items.clear();
  g.start.clear();
  g.n[0] = g.n[1] = g.n[2] = 0;
  const btCollisionObjectArray& all = world.getCollisionObjectArray();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
  size_t small = 0;
  for (int i = 0; i < all.size(); ++i) {
    const btCollisionObject* o = all[i];
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    // Padding keeps a ray grazing a face inside the cells the face touches.
    mn -= btVector3(1e-3f, 1e-3f, 1e-3f);
    mx += btVector3(1e-3f, 1e-3f, 1e-3f);
    g.objects.push_back(o);
    RayGrid::Flat f{o->getWorldTransform().getBasis(), o->getWorldTransform().getOrigin(), btVector3(0, 0, 0),
                    o->getBroadphaseHandle()->m_collisionFilterGroup, 0};
    if (o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      f.half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
      const btMatrix3x3& b = f.basis;
      const bool aligned = b[0] == btVector3(1, 0, 0) && b[1] == btVector3(0, 1, 0) && b[2] == btVector3(0, 0, 1);
      f.kind = aligned ? 2 : 1;
    }
    g.flat.push_back(f);
    g.boxes.push_back(mn);
    g.boxes.push_back(mx);
    const btVector3 e = mx - mn;
    if (e.x() > kGridCell * kLargeCells || e.y() > kGridCell * kLargeCells || e.z() > kGridCell * kLargeCells) {
      g.large.push_back(static_cast<uint32_t>(g.objects.size() - 1));
      continue;
    }
    lo.setMin(mn);
    hi.setMax(mx);
    ++small;
  }
  g.stamp.assign(g.objects.size(), 0);
  g.query = 0;
  if (small == 0) return;
  g.cell = kGridCell;
  double cells;
  for (;;) {
    cells = 1;
    for (int a = 0; a < 3; ++a) {
      g.n[a] = std::max(1, static_cast<int>(std::ceil((hi[a] - lo[a]) / g.cell)));
      cells *= g.n[a];
    }
    // Far-flung objects coarsen the cells rather than blow up the memory.
    if (cells <= 8.0 * static_cast<double>(small) + 64) break;
    g.cell *= 2;
  }
  g.inverseCell = 1 / g.cell;
  g.lo = lo;
  g.start.assign(static_cast<size_t>(cells) + 1, 0);
  auto range = [&](size_t k, int a, int& from, int& to) {
    from = std::clamp(static_cast<int>(std::floor((g.boxes[2 * k][a] - lo[a]) * g.inverseCell)), 0, g.n[a] - 1);
    to = std::clamp(static_cast<int>(std::floor((g.boxes[2 * k + 1][a] - lo[a]) * g.inverseCell)), 0, g.n[a] - 1);
  };
  size_t nextLarge = 0;
  for (int pass = 0; pass < 2; ++pass) {
    nextLarge = 0;
    for (size_t k = 0; k < g.objects.size(); ++k) {
      if (nextLarge < g.large.size() && g.large[nextLarge] == k) {
        ++nextLarge;
        continue;
      }
      int x0, x1, y0, y1, z0, z1;
      range(k, 0, x0, x1);
      range(k, 1, y0, y1);
      range(k, 2, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const size_t c = (static_cast<size_t>(z) * g.n[1] + y) * g.n[0] + x;
            if (pass == 0)
              ++g.start[c + 1];
            else
              g.items[g.start[c]++] = static_cast<uint32_t>(k);
          }
    }
    if (pass == 0) {
      for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
      g.items.resize(g.start.back());
    } else {
      // The fill advanced each start to the next cell's; shift back.
      for (size_t c = g.start.size() - 1; c > 0; --c) g.start[c] = g.start[c - 1];
      g.start[0] = 0;
    }
  }
}

void TestGridObject(const RayGrid& g, RayWalker& w, uint32_t k) {
  const RayGrid::Flat& f = g.flat[k];
  if (f.kind == 0)
    w.Consider(g.objects[k], f.group);
  else
    w.ConsiderBox(g.objects[k], f.group, f.basis, f.centre, f.half, f.kind == 2);
}

// Walks the grid cells the ray crosses (3D DDA), testing each object once.
void WalkRayGrid(RayGrid& g, RayWalker& w) {
  if (++g.query == 0) {
    std::fill(g.stamp.begin(), g.stamp.end(), 0);
    g.query = 1;
  }
  for (uint32_t k : g.large) TestGridObject(g, w, k);
  if (g.n[0] == 0) return;
  float enter = 0, leave = w.maxDistance;
  for (int a = 0; a < 3; ++a) {
    const float lo = g.lo[a], hi = g.lo[a] + g.cell * static_cast<float>(g.n[a]);
    if (w.dir[a] == 0) {
      if (w.from[a] < lo || w.from[a] > hi) return;
      continue;
    }
    float t0 = (lo - w.from[a]) / w.dir[a], t1 = (hi - w.from[a]) / w.dir[a];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  if (enter > leave) return;
  int cell[3], step[3];
  float next[3], delta[3];
  for (int a = 0; a < 3; ++a) {
    const float p = (w.from[a] + w.dir[a] * enter - g.lo[a]) * g.inverseCell;
    cell[a] = std::clamp(static_cast<int>(std::floor(p)), 0, g.n[a] - 1);
    if (w.dir[a] > 0) {
      step[a] = 1;
      delta[a] = g.cell / w.dir[a];
      next[a] = (g.lo[a] + g.cell * static_cast<float>(cell[a] + 1) - w.from[a]) / w.dir[a];
    } else if (w.dir[a] < 0) {
      step[a] = -1;
      delta[a] = -g.cell / w.dir[a];
      next[a] = (g.lo[a] + g.cell * static_cast<float>(cell[a]) - w.from[a]) / w.dir[a];
    } else {
      step[a] = 0;
      delta[a] = next[a] = std::numeric_limits<float>::infinity();
    }
  }
  for (;;) {
    const size_t c = (static_cast<size_t>(cell[2]) * g.n[1] + cell[1]) * g.n[0] + cell[0];
    for (uint32_t i = g.start[c], e = g.start[c + 1]; i < e; ++i) {
      const uint32_t k = g.items[i];
      if (g.stamp[k] == g.query) continue;
      g.stamp[k] = g.query;
      TestGridObject(g, w, k);
    }
    const int a = next[0] < next[1] ? (next[0] < next[2] ? 0 : 2) : (next[1] < next[2] ? 1 : 2);
    const float exit = next[a];
    // A hit inside the cells walked so far lies in an object listed in them: nothing farther can be nearer.
    if (exit >= leave || (!w.all && w.best && w.bestDistance <= exit)) return;
    cell[a] += step[a];
    if (cell[a] < 0 || cell[a] >= g.n[a]) return;
    next[a] += delta[a];
  }
}

}  // namespace

void PhysicsWorld::CastRay(void* walkerPtr, const Vec3& origin, const Vec3& end) const {
  auto& walker = *static_cast<RayWalker*>(walkerPtr);
  RayGrid& g = impl->rayGrid;
  if (g.seenAt != impl->revision) {
    g.seenAt = impl->revision;
    g.queriesSinceChange = 0;
  }
  if (g.builtAt != impl->revision && ++g.queriesSinceChange > kRaysBeforeGrid) {
    BuildRayGrid(g, impl->world);
    g.builtAt = impl->revision;
  }
  if (g.builtAt == impl->revision)
    WalkRayGrid(g, walker);
  else
    impl->broadphase.rayTest(ToBt(origin), ToBt(end), walker);
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask) const {
  Vec3 dir;
  if (!RayInput(origin, direction, maxDistance, dir)) return false;
  rayScratch.clear();
  RayWalker walker(origin, dir, maxDistance, static_cast<int>(mask.bits << kLayerBitShift), false, rayScratch);
  CastRay(&walker, origin, origin + dir * maxDistance);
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
                              std::vector<RaycastHit>& out) const {
  out.clear();
  Vec3 dir;
  if (!RayInput(origin, direction, maxDistance, dir)) return;
  rayScratch.clear();
  RayWalker walker(origin, dir, maxDistance, static_cast<int>(mask.bits << kLayerBitShift), true, rayScratch);
  CastRay(&walker, origin, origin + dir * maxDistance);
  for (const auto& [object, normal] : rayScratch) {
    const Slot& s = slots[static_cast<size_t>(object->getUserIndex())];
    if (!s.raw) continue;
    const float t = normal.w();
    out.push_back({s.raw, &s.raw->GetSceneObject(), origin + dir * t, Vec3(normal.x(), normal.y(), normal.z()), t});
  }
  // The tree is walked in no particular order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

}  // namespace engine
