// Touching pairs of one step against the last: enter, stay and exit reports, and their delivery to the
// receivers of both sides.
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

void PhysicsWorld::Diff(const std::vector<Pair>& prev, const std::vector<Pair>& cur, bool trigger,
                        std::vector<Event>& out, const SlotMap<Slot>& slotList) {
  auto make = [&](const Pair& p, Report r, const btPersistentManifold* m) {
    const auto a = static_cast<uint32_t>(p.key >> 32);
    const auto b = static_cast<uint32_t>(p.key & 0xffffffffu);
    out.push_back({a, b, slotList[a].generation, slotList[b].generation, slotList.Generation(a), slotList.Generation(b), r,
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
      exits.push_back({a, b, slots[a].generation, slots[b].generation, slots.Generation(a), slots.Generation(b),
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
    auto same = [&] { return slots.Generation(e.a) == e.occA && slots.Generation(e.b) == e.occB; };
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

}  // namespace engine
