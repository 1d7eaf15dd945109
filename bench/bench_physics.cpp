// The trigger-lanes scene: kinematic trigger units walking along 40 lanes through static trigger boxes,
// measured as whole frames of the runtime and as Bullet's collision world alone on the same motion.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr int kLanes = 40;
constexpr float kSpeed = 3.0f;
constexpr float kTurn = 45.0f;
// At speed 3 a unit moves 0.06 per frame.
constexpr float kFrame = 0.02f;  // one physics step per frame
constexpr int kWarmFrames = 1500;  // 30 s: every unit has turned at least once, lanes are mixed

struct UnitStart {
  Vec3 position;
  float direction;
};

// Deals the units out to the lanes in turn and spreads each lane evenly from x = -45 to 45.
// perLane is rounded up: 2000 units give 50 per lane, about 1.84 apart, and 5000 give 125, about
// 0.73 apart. With a single unit per lane the spacing would divide by zero, hence the case for x =
// 0. Even lanes start towards +x, odd ones towards -x.
std::vector<UnitStart> UnitStarts(int units) {
  std::vector<UnitStart> out;
  const int perLane = (units + kLanes - 1) / kLanes;
  for (int i = 0; i < units; ++i) {
    const int lane = i % kLanes;
    const int k = i / kLanes;
    const float x = perLane > 1 ? -45.0f + 90.0f * static_cast<float>(k) / static_cast<float>(perLane - 1) : 0.0f;
    out.push_back({{x, 0.5f, -24.0f + 1.2f * static_cast<float>(lane)}, lane % 2 == 0 ? 1.0f : -1.0f});
  }
  return out;
}

// Ten columns 9 apart from x = -40 to 41; for the 40 boxes used, four rows at z = -20, -7, 6 and
// 19.
Vec3 StaticBoxPosition(int i) {
  return {-40.0f + 9.0f * static_cast<float>(i % 10), 0.5f, -20.0f + 13.0f * static_cast<float>(i / 10)};
}

// Moves its unit along its lane and turns it back past |x| = 45.
struct LaneWalker final : Component {
  float direction = 1;
  void Update() override {
    Transform& t = GetTransform();
    Vec3 p = t.LocalPosition();
    p.x += direction * kSpeed * GetScene().GetTime().deltaTime;
    // The turn also depends on the heading, so a unit that is still outside after turning does not
    // flip again. At 45.03 heading right it turns, and the next frame brings it to 44.97.
    // BareBullet::Step repeats this rule and must stay the same for the two figures to compare.
    if ((direction > 0 && p.x > kTurn) || (direction < 0 && p.x < -kTurn)) direction = -direction;
    t.SetLocalPosition(p);
  }
};

// Adds every enter, stay and exit to a counter owned by the scene fixture. The pointer starts null
// and must be set before the first frame that can report a contact.
struct ReportCounter final : Component, ITriggerReceiver {
  long* count = nullptr;
  void OnTriggerEnter(Collider&) override { ++*count; }
  void OnTriggerStay(Collider&) override { ++*count; }
  void OnTriggerExit(Collider&) override { ++*count; }
};

// Builds the whole scene and runs the warm-up in its constructor, so a benchmark that holds one
// starts from mixed lanes. The scene is declared before world because world's initialiser uses it.
struct RuntimeScene {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene);
  long reports = 0;

  explicit RuntimeScene(int units) {
    auto box = [&](const char* name, const Vec3& pos, const Vec3& size, bool trigger) {
      SceneObject* o = scene.CreateObject(name);
      o->GetTransform().SetPosition(pos);
      auto* c = o->AddComponent<BoxCollider>();
      c->SetSize(size);
      c->SetIsTrigger(trigger);
      return o;
    };
    // The ground's top lies at y = 0 and the units' boxes reach from 0.1 to 0.9, so the units walk
    // clear of it. It carries no counter.
    box("Ground", {0, -0.5f, 0}, {120, 1, 120}, false);
    for (int i = 0; i < 40; ++i) box("Static", StaticBoxPosition(i), {2, 1, 2}, true)->AddComponent<ReportCounter>()->count = &reports;
    for (const UnitStart& u : UnitStarts(units)) {
      SceneObject* o = box("Unit", u.position, {0.4f, 0.8f, 0.4f}, true);
      o->AddComponent<Rigidbody>()->SetIsKinematic(true);
      o->AddComponent<LaneWalker>()->direction = u.direction;
      o->AddComponent<ReportCounter>()->count = &reports;
    }
    for (int i = 0; i < kWarmFrames; ++i) scene.RunFrame(kFrame);
  }
};

void BM_RuntimeFrame(benchmark::State& state) {
  RuntimeScene s(static_cast<int>(state.range(0)));
  // The warm-up has already counted reports, so only the difference from here on belongs to the
  // measured frames.
  const long before = s.reports;
  for (auto _ : state) s.scene.RunFrame(kFrame);
  state.counters["reports/frame"] = static_cast<double>(s.reports - before) / static_cast<double>(state.iterations());
  state.counters["touching"] = static_cast<double>(s.world.TouchingTriggerPairs());
}
BENCHMARK(BM_RuntimeFrame)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Each iteration casts 1000 rays, 0.09 apart in x, from just in front of the first lane and
// slanting across the others. The units stand still meanwhile, as no frame runs in the loop. The
// hit list is reused between rays.
void BM_RuntimeRaysAllHits(benchmark::State& state) {
  RuntimeScene s(static_cast<int>(state.range(0)));
  std::vector<RaycastHit> hits;
  size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const float x = -45.0f + 90.0f * static_cast<float>(i) / 1000.0f;
      s.world.RaycastAll({x, 0.5f, -25.0f}, {0.3f, 0, 1}, 30.0f, LayerMask::All(), hits);
      total += hits.size();
    }
  }
  state.counters["hits/ray"] = static_cast<double>(total) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RuntimeRaysAllHits)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Bullet's collision world alone: the same objects and motion, dynamic-tree broadphase with deferred
// collide, touching pairs read from the manifolds and diffed per step; no scene, no components.
struct BareBullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> units;
  std::vector<Vec3> positions;
  std::vector<float> directions;
  std::vector<uint64_t> prev, cur;
  long events = 0;

  explicit BareBullet(int count) {
    broadphase.m_deferedcollide = true;
    world.setForceUpdateAllAabbs(false);
    auto add = [&](const Vec3& pos, const Vec3& size, bool trigger, bool moving) {
      // Bullet's box shape takes half extents, hence the factor: a unit of 0.4 x 0.8 x 0.4 becomes
      // 0.2, 0.4, 0.2.
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
      shapes.back()->setMargin(0.04f);
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(pos.x, pos.y, pos.z)));
      int flags = moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
      if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      o->setCollisionFlags(flags);
      // With the forced update off, Bullet refreshes the bounds of active objects only. This state
      // keeps the objects active, so a unit's new position reaches the broadphase.
      o->setActivationState(DISABLE_DEACTIVATION);
      // The index is taken before the object is appended, so it equals its place in objects: 0 for
      // the ground, 1 to 40 for the static boxes, units from 41. Step builds its pair keys from
      // it.
      o->setUserIndex(static_cast<int>(objects.size()));
      // Every object has the same group and mask bit, so the filter lets all pairs through, static
      // with kinematic included.
      world.addCollisionObject(o.get(), 1 << 6, 1 << 6);
      if (moving) units.push_back(o.get());
      objects.push_back(std::move(o));
    };
    add({0, -0.5f, 0}, {120, 1, 120}, false, false);
    for (int i = 0; i < 40; ++i) add(StaticBoxPosition(i), {2, 1, 2}, true, false);
    for (const UnitStart& u : UnitStarts(count)) {
      add(u.position, {0.4f, 0.8f, 0.4f}, true, true);
      positions.push_back(u.position);
      directions.push_back(u.direction);
    }
    for (int i = 0; i < kWarmFrames; ++i) Step();
  }

  // One step in fixed order: move the units, drop the old contact points, detect collisions,
  // collect the touching pairs, then compare them with those of the step before. Clearing must
  // come before detection, or points from earlier positions could be counted as current.
  void Step() {
    for (size_t i = 0; i < units.size(); ++i) {
      Vec3& p = positions[i];
      p.x += directions[i] * kSpeed * kFrame;
      if ((directions[i] > 0 && p.x > kTurn) || (directions[i] < 0 && p.x < -kTurn)) directions[i] = -directions[i];
      units[i]->getWorldTransform().setOrigin(btVector3(p.x, p.y, p.z));
    }
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() > 0) m->clearManifold();  // as the runtime: fresh trigger points
    }
    world.performDiscreteCollisionDetection();
    cur.clear();
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      bool touching = false;
      // Bullet also keeps points of shapes that are close but apart, with a positive distance.
      // Only a negative one, a real overlap, counts as touching.
      for (int p = 0; p < m->getNumContacts() && !touching; ++p) touching = m->getContactPoint(p).getDistance() < 0;
      if (!touching) continue;
      const auto a = static_cast<uint32_t>(m->getBody0()->getUserIndex());
      const auto b = static_cast<uint32_t>(m->getBody1()->getUserIndex());
      // The smaller index goes into the high half, so a pair has one key whichever body comes
      // first: 45 with 3 and 3 with 45 both give 3 << 32 | 45.
      cur.push_back(a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a));
    }
    // The comparison below walks both lists in step and needs them sorted and without duplicates;
    // prev is so already, being the cur of the step before.
    std::sort(cur.begin(), cur.end());
    cur.erase(std::unique(cur.begin(), cur.end()), cur.end());
    size_t i = 0, j = 0;
    // A key only in prev is an exit, one only in cur an enter, one in both a stay. With prev {A,
    // B} and cur {B, C} the loop takes three rounds and adds 6 events.
    while (i < prev.size() || j < cur.size()) {
      if (j == cur.size() || (i < prev.size() && prev[i] < cur[j])) {
        ++i;  // exit
      } else if (i == prev.size() || cur[j] < prev[i]) {
        ++j;  // enter
      } else {
        ++i;
        ++j;  // stay
      }
      events += 2;  // both sides
    }
    // Swapping keeps both buffers' memory for the next step and leaves the latest pairs in prev,
    // which is where BM_BulletAlone reads the touching count.
    prev.swap(cur);
  }
};

void BM_BulletAlone(benchmark::State& state) {
  BareBullet b(static_cast<int>(state.range(0)));
  const long before = b.events;
  for (auto _ : state) b.Step();
  state.counters["reports/frame"] = static_cast<double>(b.events - before) / static_cast<double>(state.iterations());
  state.counters["touching"] = static_cast<double>(b.prev.size());
}
BENCHMARK(BM_BulletAlone)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BulletAloneRaysAllHits(benchmark::State& state) {
  BareBullet b(static_cast<int>(state.range(0)));
  size_t total = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      const float x = -45.0f + 90.0f * static_cast<float>(i) / 1000.0f;
      const btVector3 from(x, 0.5f, -25.0f);
      // The direction is normalised first so that the ray is 30 long. It ends near z = 3.7, having
      // crossed roughly the first half of the lanes.
      const btVector3 to = from + btVector3(0.3f, 0, 1).normalized() * 30.0f;
      btCollisionWorld::AllHitsRayResultCallback cb(from, to);
      // A ray callback's default group shares no bit with the objects' mask of 1 << 6, so without
      // all bits set here the rays would hit nothing.
      cb.m_collisionFilterGroup = -1;
      cb.m_collisionFilterMask = -1;
      b.world.rayTest(from, to, cb);
      total += static_cast<size_t>(cb.m_collisionObjects.size());
    }
  }
  state.counters["hits/ray"] = static_cast<double>(total) / (1000.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BulletAloneRaysAllHits)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
