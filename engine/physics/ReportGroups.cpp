// Report groups: trigger pairs within one group are never made, and a pair touching when an id
// changes keeps its reporting until it stops touching.
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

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
    s.object->setUserIndex2(CarriedGroupId(*s.object, s.groupId));
    // Its pairs with its old group are made at the next walk.
    impl->broadphase.Refile(s.object->getBroadphaseHandle());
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

}  // namespace engine
