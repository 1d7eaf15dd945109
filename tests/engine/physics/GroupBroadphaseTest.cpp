// The physics world's broadphase under Bullet's own collision world: which pairs it offers, keeps and
// drops, and what queries see.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/GroupBroadphase.h"

namespace {

using PairSet = std::set<std::pair<std::string, std::string>>;

struct Offered final : btOverlapFilterCallback {
  std::vector<std::string>* names = nullptr;
  mutable PairSet seen;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    seen.insert(Ordered(Name(a), Name(b)));
    return true;
  }
  std::string Name(const btBroadphaseProxy* p) const {
    return (*names)[static_cast<size_t>(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex())];
  }
  static std::pair<std::string, std::string> Ordered(std::string a, std::string b) {
    return a < b ? std::pair{a, b} : std::pair{b, a};
  }
};

struct BroadphaseFixture : ::testing::Test {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  engine::GroupBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &configuration};
  btBoxShape shape{btVector3(0.5f, 0.5f, 0.5f)};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<std::string> names;
  Offered offered;

  // Near the origin, every pair overlaps: three red and two blue trigger units, an ungrouped moving
  // unit and two static boxes; one static box far away.
  BroadphaseFixture() {
    offered.names = &names;
    world.getPairCache()->setOverlapFilterCallback(&offered);
    for (const char* n : {"R1", "R2", "R3"}) Add(n, 1, false, 0.1f);
    for (const char* n : {"B1", "B2"}) Add(n, 2, false, 0.2f);
    Add("U", 0, false, 0.3f);
    Add("S1", 0, true, 0.4f);
    Add("S2", 0, true, 0.5f);
    Add("Far", 0, true, 50);
  }
  ~BroadphaseFixture() override {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  void Add(const char* name, int group, bool resting, float x) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, 0, 0)));
    o->setCollisionFlags(resting ? btCollisionObject::CF_STATIC_OBJECT
                                 : btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->setUserIndex(static_cast<int>(objects.size()));
    o->setUserIndex2(group);
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
    names.push_back(name);
  }
  btCollisionObject& Object(const std::string& name) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return *objects[i];
    throw std::runtime_error(name);
  }
  void MoveTo(const std::string& name, float x) {
    Object(name).getWorldTransform().setOrigin(btVector3(x, 0, 0));
  }
  PairSet Cached() {
    PairSet out;
    btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) out.insert(Offered::Ordered(offered.Name(pairs[i].m_pProxy0), offered.Name(pairs[i].m_pProxy1)));
    return out;
  }
  // Every pair of the near objects but those given.
  PairSet NearPairsBut(const PairSet& left) {
    PairSet out;
    for (size_t i = 0; i + 1 < names.size(); ++i)
      for (size_t j = i + 1; j + 1 < names.size(); ++j) {
        auto p = Offered::Ordered(names[i], names[j]);
        if (!left.count(p)) out.insert(p);
      }
    return out;
  }
  void Step() { world.performDiscreteCollisionDetection(); }
};

const PairSet kOneGroup = {{"R1", "R2"}, {"R1", "R3"}, {"R2", "R3"}, {"B1", "B2"}};

TEST_F(BroadphaseFixture, OffersEveryOverlapButThoseWithinOneGroup) {
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    Step();
    EXPECT_EQ(offered.seen, NearPairsBut(kOneGroup));  // the filter never even hears of R1-R2
    EXPECT_EQ(Cached(), NearPairsBut(kOneGroup));
  }
}

TEST_F(BroadphaseFixture, PairsLeaveWhenBoxesPartAndReturnWhenTheyMeetAgain) {
  Step();
  for (const char* who : {"U", "S1", "R1"}) {
    SCOPED_TRACE(who);
    MoveTo(who, -20);
    Step();
    for (const auto& [a, b] : Cached()) EXPECT_TRUE(a != who && b != who) << a << "-" << b;
    MoveTo(who, 0.25f);
    Step();
    EXPECT_EQ(Cached(), NearPairsBut(kOneGroup));
  }
}

// A pair made before its two sides joined one group stays until their boxes part, and is then not made
// again; a side that leaves a group meets its old group at once.
TEST_F(BroadphaseFixture, AnIdChangeFilesTheLeafUnderItsNewGroup) {
  Step();
  btCollisionObject& r3 = Object("R3");
  r3.setUserIndex2(2);
  broadphase.Refile(r3.getBroadphaseHandle());
  Step();
  EXPECT_EQ(Cached(), NearPairsBut({{"R1", "R2"}, {"B1", "B2"}}));  // R3-B1 and R3-B2 stay, R3-R1 and R3-R2 made
  MoveTo("R3", -20);
  Step();
  MoveTo("R3", 0.1f);
  Step();
  EXPECT_EQ(Cached(), NearPairsBut({{"R1", "R2"}, {"B1", "B2"}, {"B1", "R3"}, {"B2", "R3"}}));
}

// Ids handed out one after another over a long run: each group's tree goes with its last leaf, so the
// trees held stay as many as the groups alive at once.
TEST_F(BroadphaseFixture, TreesOfGroupsThatEmptiedAreReused) {
  Step();
  const size_t held = broadphase.TreeCount();
  btCollisionObject& r1 = Object("R1");
  for (int id = 3; id < 200; ++id) {
    r1.setUserIndex2(id);
    broadphase.Refile(r1.getBroadphaseHandle());
    Step();
  }
  EXPECT_EQ(broadphase.TreeCount(), held + 1);
  r1.setUserIndex2(1);
  broadphase.Refile(r1.getBroadphaseHandle());
  MoveTo("R1", -20);
  Step();
  MoveTo("R1", 0.1f);
  Step();
  EXPECT_EQ(Cached(), NearPairsBut(kOneGroup));
}

// The names of the leaves a query visits, for box and ray queries alike.
template <class Query>
struct Collect final : Query {
  const Offered* offered = nullptr;
  std::set<std::string> seen;
  bool process(const btBroadphaseProxy* p) override {
    seen.insert(offered->Name(p));
    return true;
  }
};

TEST_F(BroadphaseFixture, RaysAndBoxQueriesSeeLeavesOfEveryKind) {
  Step();
  Collect<btBroadphaseAabbCallback> boxes;
  boxes.offered = &offered;
  broadphase.aabbTest(btVector3(-1, -1, -1), btVector3(1, 1, 1), boxes);
  const std::set<std::string> near = {"R1", "R2", "R3", "B1", "B2", "U", "S1", "S2"};
  EXPECT_EQ(boxes.seen, near);

  Collect<btBroadphaseRayCallback> ray;
  ray.offered = &offered;
  const btVector3 from(-5, 0, 0), to(5, 0, 0), dir = (to - from).normalized();
  for (int i = 0; i < 3; ++i) {
    ray.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
    ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0;
  }
  ray.m_lambda_max = (to - from).dot(dir);
  broadphase.rayTest(from, to, ray);
  EXPECT_EQ(ray.seen, near);
}

}  // namespace
