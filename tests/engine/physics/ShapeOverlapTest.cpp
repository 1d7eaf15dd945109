// The closed-form trigger overlaps against Bullet's own contact tests, on random poses near contact.
#include <gtest/gtest.h>

#include <ostream>
#include <btBulletCollisionCommon.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/physics/ShapeOverlap.h"

namespace {

// Keeps the smallest signed distance over the contact points Bullet reports, where negative means
// penetration. With no point reported it stays at BT_LARGE_FLOAT, which the test counts as apart.
struct Deepest : btCollisionWorld::ContactResultCallback {
  btScalar distance = BT_LARGE_FLOAT;
  btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    distance = btMin(distance, p.getDistance());
    return 0;
  }
};

// The two factories draw from the test's generator on every call, so one case covers many sizes.
// The caller owns the shape it gets.
struct Case {
  std::string name;
  std::function<std::unique_ptr<btCollisionShape>(std::mt19937&)> first, second;
};
// The case by its name in test names and failure messages, not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Bullet's capsule height runs between the cap centres, so radius 0.5 with height 1 is 2 long in
// all.
std::unique_ptr<btCollisionShape> AnyCapsule(std::mt19937& rng) {
  std::uniform_real_distribution<float> r(0.1f, 0.6f), h(0.05f, 1.5f);
  std::uniform_int_distribution<int> axis(0, 2);
  const float radius = r(rng), height = h(rng);
  switch (axis(rng)) {
    case 0: return std::make_unique<btCapsuleShapeX>(radius, height);
    case 2: return std::make_unique<btCapsuleShapeZ>(radius, height);
    default: return std::make_unique<btCapsuleShape>(radius, height);
  }
}
std::unique_ptr<btCollisionShape> AnySphere(std::mt19937& rng) {
  return std::make_unique<btSphereShape>(std::uniform_real_distribution<float>(0.1f, 1.0f)(rng));
}
std::unique_ptr<btCollisionShape> AnyBox(std::mt19937& rng) {
  std::uniform_real_distribution<float> e(0.1f, 1.5f);
  // btBoxShape takes half extents, so the edges run from 0.2 to 3.
  return std::make_unique<btBoxShape>(btVector3(e(rng), e(rng), e(rng)));
}

// Centres stay within 1.6 of the origin on each axis, close enough for the shapes to produce both
// hits and misses.
btTransform AnyPose(std::mt19937& rng, bool rotated) {
  std::uniform_real_distribution<float> p(-1.6f, 1.6f), angle(-3.2f, 3.2f);
  btQuaternion q = btQuaternion::getIdentity();
  if (rotated) q.setEuler(angle(rng), angle(rng), angle(rng));
  return btTransform(q, btVector3(p(rng), p(rng), p(rng)));
}

class ShapeOverlapTest : public ::testing::TestWithParam<Case> {};

TEST_P(ShapeOverlapTest, AgreesWithBulletsContactTest) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &configuration);
  // A fixed seed repeats the same pairs on each run of a build, so the index in a failure message
  // finds the pair again.
  std::mt19937 rng(7);
  int overlapping = 0, apart = 0;
  for (int i = 0; i < 3000; ++i) {
    // The collision objects below hold only raw pointers to these shapes, which therefore have to
    // outlive them.
    auto sa = GetParam().first(rng), sb = GetParam().second(rng);
    btCollisionObject a, b;
    a.setCollisionShape(sa.get());
    b.setCollisionShape(sb.get());
    a.setWorldTransform(AnyPose(rng, i % 4 != 0));  // every fourth pair unrotated, the common case
    b.setWorldTransform(AnyPose(rng, i % 4 != 0));
    ASSERT_TRUE(engine::HasClosedFormOverlap(a, b));
    Deepest deepest;
    // Tests the two objects directly; neither has to be added to the world.
    world.contactPairTest(&a, &b, deepest);
    // Bullet's iterative solvers settle within about a millimetre of the surface: no verdict there.
    if (std::abs(deepest.distance) < 2e-3f) continue;
    const bool bullet = deepest.distance < 0;
    EXPECT_EQ(engine::VolumesOverlap(a, b), bullet) << GetParam().name << " pair " << i << ", Bullet's distance " << deepest.distance;
    // The answer may not depend on argument order, although the two shapes are often of different
    // kinds.
    EXPECT_EQ(engine::VolumesOverlap(b, a), bullet) << GetParam().name << " pair " << i << " swapped";
    ++(bullet ? overlapping : apart);
  }
  // Guards against a run that proves little: 3000 pairs that all missed would agree without
  // testing overlap.
  EXPECT_GT(overlapping, 200);
  EXPECT_GT(apart, 200);
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Physics, ShapeOverlapTest,
                         ::testing::Values(Case{"CapsuleCapsule", AnyCapsule, AnyCapsule},
                                           Case{"CapsuleSphere", AnyCapsule, AnySphere},
                                           Case{"CapsuleBox", AnyCapsule, AnyBox},
                                           Case{"SphereBox", AnySphere, AnyBox}),
                         [](const auto& param) { return param.param.name; });

}  // namespace
