#include "engine/physics/PhysicsWorld.h"

#include <LinearMath/btAabbUtil2.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

PhysicsWorld::PhysicsWorld(Scene& sceneIn, PhysicsSettings settingsIn)
    : scene(sceneIn), settings(std::move(settingsIn)), impl(std::make_unique<Impl>()) {
  // Bullet's world starts with a default gravity of its own, so the member's value is pushed in
  // once here.
  impl->world.setGravity(ToBt(gravity));
}

PhysicsWorld::~PhysicsWorld() {
  // slots is declared after impl and so is destroyed before it: the objects must leave Bullet's
  // world here, or it would hold pointers to freed ones. Colliders still registered may outlive
  // the world, so they lose their back pointer and get slot -1, the mark of an unregistered
  // collider.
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

// Counts registered colliders, including those that Build left out of the Bullet world after bad
// input.
size_t PhysicsWorld::ColliderCount() const { return slots.LiveCount(); }

void PhysicsWorld::SetGravity(const Vec3& value) {
  gravity = value;
  impl->world.setGravity(ToBt(value));
  // Bullet's own setter passes the new value to awake bodies only; this loop reaches the sleeping
  // ones too.
  for (auto& s : slots)
    if (s.inWorld && s.dynamic && s.body && s.body->UseGravity()) static_cast<btRigidBody*>(s.object.get())->setGravity(ToBt(value));
}

void PhysicsWorld::Add(Collider& collider) {
  const uint32_t index = slots.Add().index;
  Slot& s = slots[index];
  s.collider = Ref<Collider>(&collider);
  s.raw = &collider;
  s.transform = &collider.GetTransform();
  s.lastError.clear();
  s.dirty = false;
  s.group = collider.GetReportGroup();
  s.groupId = s.group ? s.group->id : 0;  // a newcomer touches nothing yet
  // The pair filter indexes heldCount by slot number, so it must cover the new slot before Build
  // puts an object with that index into the world.
  if (impl->groups.heldCount.size() < slots.size()) impl->groups.heldCount.resize(slots.size(), 0);
  collider.world = this;
  collider.slot = static_cast<int32_t>(index);
  Build(index);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.slot < 0) return;
  const auto index = static_cast<uint32_t>(collider.slot);
  // Pairs are ended while the slot still has its collider and Bullet object; everything below
  // takes those away.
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
  // Two counters move here: s.generation follows the Bullet object and also moves on a rebuild,
  // while the slot map's own generation stands for the occupant and outlasts rebuilds.
  ++s.generation;
  slots.Remove(Handle{index, slots.Generation(index)});
  collider.world = nullptr;
  collider.slot = -1;
}

// Only the pointer is replaced. groupId and the id on the Bullet object keep their old value until
// ApplyReportGroups runs at the start of the next step.
void PhysicsWorld::ReportGroupChanged(Collider& collider) {
  if (collider.slot >= 0) slots[static_cast<size_t>(collider.slot)].group = collider.GetReportGroup();
}

void PhysicsWorld::MarkDirty(Collider& collider) {
  if (collider.slot < 0) return;
  Slot& s = slots[static_cast<size_t>(collider.slot)];
  // No game code runs inside Bullet's step; should one ever, the rebuild waits for the next sync. An
  // object on its way out (its body disabled by its own destruction) leaves before any sync: its
  // rebuild would be thrown away at once.
  if (stepping || collider.GetSceneObject().IsDestroyRequested())
    s.dirty = true;
  else
    Build(static_cast<uint32_t>(collider.slot));
}

btRigidBody* PhysicsWorld::BodyOf(const Rigidbody& rb) const {
  for (const auto& c : rb.GetSceneObject().Components()) {
    auto* collider = dynamic_cast<Collider*>(c.get());
    if (!collider || collider->slot < 0) continue;
    const Slot& s = slots[static_cast<size_t>(collider->slot)];
    // s.body is set only when Build makes a btRigidBody, so a match on a slot in the world makes
    // the cast valid. With several colliders on the object, the first in component order is
    // returned.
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
  s.proxy = nullptr;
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
  o.setUserIndex2(CarriedGroupId(o, s.groupId));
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
  s.staticObject = o.isStaticObject();
  s.proxy = o.getBroadphaseHandle();
  // Boxes and capsules compute their world box as the local one turned by the pose; kept here, a
  // sync makes the same box without reaching the shape.
  const int shapeType = s.shape->getShapeType();
  s.boxForm = !s.dynamic && (shapeType == BOX_SHAPE_PROXYTYPE || shapeType == CAPSULE_SHAPE_PROXYTYPE);
  if (s.boxForm) {
    btVector3 lo, hi;
    s.shape->getAabb(btTransform::getIdentity(), lo, hi);
    s.localHalf = FromBt(hi);
  }
  TurnPose(s, rotation);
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
  // The common case; a new layer moves the version on too.
  if (version == s.version && !s.dirty) return;
  if (s.dirty || t.GetSceneObject().Layer() != s.layer || !s.inWorld) {
    s.dirty = false;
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
  btCollisionObject& o = *s.object;
  // A dynamic body's basis is the step's, not the last one given: it always takes the whole pose.
  if (s.dynamic || rotation != s.poseRotation) {
    TurnPose(s, rotation);
    o.setWorldTransform(btTransform(ToBt(rotation), ToBt(position + s.turnedOffset)));
  } else {
    // Only moved: the basis Bullet holds is the one this rotation makes. Set in place, so the sync
    // touches no more of the object than its origin (its update revision is read by nothing here).
    o.getWorldTransform().setOrigin(ToBt(position + s.turnedOffset));
  }
  ++impl->revision;
  if (s.dynamic) {
    auto& rb = static_cast<btRigidBody&>(o);
    rb.setInterpolationWorldTransform(o.getWorldTransform());
    rb.activate(true);
  } else {
    UpdateBox(s);  // the step refreshes moving bodies only; queries see it at once too
  }
}

void PhysicsWorld::TurnPose(Slot& s, const Quat& rotation) {
  s.poseRotation = rotation;
  s.turnedOffset = rotation * s.offset;
  if (!s.boxForm) return;
  // btTransformAabb's extent: the local half size along the absolute rows of the basis.
  const btMatrix3x3 basis = btMatrix3x3(ToBt(rotation)).absolute();
  s.extent = FromBt(ToBt(s.localHalf).dot3(basis[0], basis[1], basis[2]));
}

void PhysicsWorld::UpdateBox(Slot& s) {
  btCollisionObject& o = *s.object;
  if (!s.boxForm) {
    impl->world.updateSingleAabb(&o);
    return;
  }
  // What updateSingleAabb does for a resting or kinematic object, with the shape's box made as the
  // shape makes it (btTransformAabb around the origin, with the boxes' margin in localHalf).
  const btVector3& center = o.getWorldTransform().getOrigin();
  const btVector3 extent = ToBt(s.extent);
  const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
  const btVector3 lo = center - extent - threshold;
  const btVector3 hi = center + extent + threshold;
  if (!s.staticObject && !((hi - lo).length2() < btScalar(1e12))) {
    impl->world.updateSingleAabb(&o);  // reports the oversized box as Bullet does
    return;
  }
  impl->broadphase.setAabb(s.proxy, lo, hi, &impl->dispatcher);
}

void PhysicsWorld::SyncTransforms() {
  for (uint32_t i = 0; i < slots.size(); ++i)
    if (slots[i].raw) SyncSlot(i);
}

void PhysicsWorld::OnFrame(FramePhase phase) {
  if (phase != FramePhase::Physics) return;
  const Time& time = scene.GetTime();
  const float fixed = time.fixedDeltaTime;
  // A zero step would never drain the accumulator; written this way, the test also turns away NaN.
  if (!(fixed > 0)) return;
  // With steps of 0.02, a frame of 0.05 runs two and carries 0.01 over. A frame of 1 second is cut
  // to a third of a second and runs 16.
  accumulator += std::min(time.deltaTime, maximumDeltaTime);
  // A small tolerance keeps frames of exactly n steps from losing one to rounding.
  while (accumulator >= fixed * 0.9999f) {
    accumulator -= fixed;
    Step(fixed);
  }
  // The tolerance lets the last step take slightly more than was left, so the remainder can fall
  // just below zero.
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

  unorderedEvents.clear();
  Diff(triggerPairs, nextTriggerPairs, true, unorderedEvents, slots);
  Diff(collisionPairs, nextCollisionPairs, false, unorderedEvents, slots);
  triggerPairs.swap(nextTriggerPairs);
  collisionPairs.swap(nextCollisionPairs);
  // Exits first, then enters, then stays, so a receiver sees a pair end before another begins; each
  // kind keeps its order. Both lists keep their capacity, so a steady step allocates nothing.
  events.clear();
  for (const Report kind : {Report::Exit, Report::Enter, Report::Stay})
    for (const Event& e : unorderedEvents)
      if (e.report == kind) events.push_back(e);
  const auto enters = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.report != Report::Exit; });
  const auto stays = std::find_if(enters, events.end(), [](const Event& e) { return e.report != Report::Enter; });
  // Pairs that begin in the same step are told in an order drawn afresh each step from the step count
  // and the scene's random state (read, not drawn from), so the seed decides it: in key order the
  // older collider would always go first, and of two warriors striking one building in the same step
  // the side whose warriors happened to be made first would always strike first.
  const uint64_t salt = ++impl->steps ^ scene.GetRandom().Fingerprint();
  std::sort(enters, stays, [salt](const Event& x, const Event& y) {
    const uint64_t hx = MixPair(x.a, x.b, salt), hy = MixPair(y.a, y.b, salt);
    return hx != hy ? hx < hy : PairKey(x.a, x.b) < PairKey(y.a, y.b);
  });
  // Handlers may add, remove or destroy colliders; the event list is ours and each event checks
  // that both slots still hold the colliders it was made for.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event e = events[i];
    Deliver(e);
  }
}

}  // namespace engine
