#include <gtest/gtest.h>

#include <random>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Transform.h"

namespace {

using engine::EulerToQuat;
using engine::Quat;
using engine::QuatToEuler;
using engine::Scene;
using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

constexpr float kEps = 1e-4f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
// Same rotation: q and -q are equal rotations.
void ExpectSameRotation(const Quat& a, const Quat& b) {
  EXPECT_NEAR(std::fabs(glm::dot(a, b)), 1.0f, 1e-5f) << "a=" << a.w << "," << a.x << "," << a.y << "," << a.z
                                                       << " b=" << b.w << "," << b.x << "," << b.y << "," << b.z;
}

TEST(Euler, KnownAnswersLeftHandedYUp) {
  struct Case {
    Vec3 euler, in, out;
  };
  const Case cases[] = {
      {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},     // yaw right: forward becomes right
      {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},    // pitch down: forward becomes down
      {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},     // roll: right becomes up
      {{0, 180, 0}, {0, 0, 1}, {0, 0, -1}},
      // z first, then x, then y: roll 90 turns right to up, pitch 90 turns up to forward, yaw 90 turns
      // forward to right.
      {{90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
      {{90, 90, 90}, {0, 1, 0}, {0, 0, 1}},
      {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
      {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(testing::Message() << tc.euler.x << "," << tc.euler.y << "," << tc.euler.z);
    ExpectNear(EulerToQuat(tc.euler) * tc.in, tc.out);
  }
}

TEST(Euler, RoundTripAndNormalisedRange) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> angle(-720, 720), pitch(-89, 89);
  for (int i = 0; i < 200; ++i) {
    const Vec3 e(pitch(gen), angle(gen), angle(gen));
    const Quat q = EulerToQuat(e);
    const Vec3 back = QuatToEuler(q);
    for (int k = 0; k < 3; ++k) {
      EXPECT_GE(back[k], 0.0f);
      EXPECT_LT(back[k], 360.0f);
    }
    ExpectSameRotation(EulerToQuat(back), q);
  }
  ExpectNear(QuatToEuler(EulerToQuat({10, 20, 30})), {10, 20, 30}, 1e-3f);
  ExpectNear(QuatToEuler(EulerToQuat({-10, -20, -30})), {350, 340, 330}, 1e-3f);
  // Straight down: the rotation survives even though z folds into y.
  const Quat down = EulerToQuat({90, 30, 40});
  ExpectSameRotation(EulerToQuat(QuatToEuler(down)), down);
}

TEST(TransformPose, LookAtPointsForwardAtTheTarget) {
  Scene scene;
  Transform& t = scene.CreateObject("Eye")->GetTransform();
  t.SetPosition({1, 2, 3});
  const Vec3 targets[] = {{1, 2, 10}, {5, 2, 3}, {-4, 7, 0}, {1, -5, 3.5f}};
  for (const Vec3& target : targets) {
    t.LookAt(target);
    ExpectNear(t.Forward(), glm::normalize(target - t.Position()));
    EXPECT_NEAR(t.Right().y, 0.0f, kEps);  // no roll: right stays level
  }
  t.LookAt({5, 2, 3});
  ExpectSameRotation(t.Rotation(), EulerToQuat({0, 90, 0}));
  // Looking at its own position changes nothing.
  const Quat before = t.Rotation();
  t.LookAt(t.Position());
  ExpectSameRotation(t.Rotation(), before);
  // Straight up still yields a valid rotation.
  t.LookAt(t.Position() + Vec3(0, 5, 0));
  ExpectNear(t.Forward(), {0, 1, 0});
}

TEST(TransformPose, WorldAndLocalUnderScaledRotatedParent) {
  Scene scene;
  Transform& p = scene.CreateObject("P")->GetTransform();
  Transform& c = scene.CreateObject("C", &p)->GetTransform();
  p.SetLocalPosition({10, 0, 0});
  p.SetLocalRotation(EulerToQuat({0, 90, 0}));
  p.SetLocalScale({2, 2, 2});
  c.SetLocalPosition({0, 0, 1});
  c.SetLocalRotation(EulerToQuat({0, 90, 0}));
  c.SetLocalScale({1, 3, 1});
  ExpectNear(c.Position(), {12, 0, 0});
  ExpectSameRotation(c.Rotation(), EulerToQuat({0, 180, 0}));
  ExpectNear(c.LossyScale(), {2, 6, 2});
  ExpectNear(p.TransformPoint({0, 0, 1}), {12, 0, 0});
  ExpectNear(p.InverseTransformPoint({12, 0, 0}), {0, 0, 1});

  // Setting world values writes the matching local ones.
  c.SetPosition({10, 4, 0});
  ExpectNear(c.LocalPosition(), {0, 2, 0});
  c.SetRotation(Quat(1, 0, 0, 0));
  ExpectSameRotation(c.LocalRotation(), EulerToQuat({0, -90, 0}));

  // Moving the parent moves the child's version counter (relative to the last read of its pose, as a
  // reader that syncs from it sees it).
  (void)c.Position();
  const uint32_t v = c.Version();
  p.SetLocalPosition({0, 0, 0});
  EXPECT_NE(c.Version(), v);
  ExpectNear(c.Position(), {0, 4, 0});
  const uint32_t v2 = c.Version();
  (void)c.Position();
  EXPECT_EQ(c.Version(), v2);  // reading does not move it
  p.SetLocalPosition({0, 0, 1});
  p.SetLocalPosition({0, 0, 2});  // a second change before anyone read the pose
  EXPECT_NE(c.Version(), v2);
  ExpectNear(c.Position(), {0, 4, 2});
}

TEST(TransformPose, ScaleVersionMovesOnlyWithScalesUpTheTreeOrANewParent) {
  Scene scene;
  Transform& p = scene.CreateObject("P")->GetTransform();
  Transform& other = scene.CreateObject("Other")->GetTransform();
  Transform& c = scene.CreateObject("C", &p)->GetTransform();
  Transform& g = scene.CreateObject("G", &c)->GetTransform();
  uint32_t v = g.ScaleVersion();
  p.SetLocalPosition({1, 2, 3});
  p.SetLocalRotation(EulerToQuat({0, 90, 0}));
  EXPECT_EQ(g.ScaleVersion(), v);
  p.SetLocalScale(Vec3(2));
  EXPECT_NE(g.ScaleVersion(), v);
  v = g.ScaleVersion();
  c.SetParent(&other);
  EXPECT_NE(g.ScaleVersion(), v);
}

TEST(TransformPose, SetParentKeepsWorldPoseOrLocalValues) {
  Scene scene;
  Transform& p = scene.CreateObject("P")->GetTransform();
  p.SetPosition({5, 1, -2});
  p.SetRotation(EulerToQuat({0, 90, 0}));
  p.SetLocalScale({2, 2, 2});
  Transform& c = scene.CreateObject("C")->GetTransform();
  c.SetPosition({1, 2, 3});
  c.SetRotation(EulerToQuat({10, 20, 30}));
  c.SetLocalScale({4, 4, 4});

  c.SetParent(&p);
  EXPECT_EQ(c.Parent(), &p);
  ExpectNear(c.Position(), {1, 2, 3});
  ExpectSameRotation(c.Rotation(), EulerToQuat({10, 20, 30}));
  ExpectNear(c.LossyScale(), {4, 4, 4});
  ExpectNear(c.LocalScale(), {2, 2, 2});
  ASSERT_EQ(scene.Roots().size(), 1u);

  c.SetParent(nullptr);
  ExpectNear(c.Position(), {1, 2, 3});
  ExpectNear(c.LocalScale(), {4, 4, 4});
  EXPECT_EQ(scene.Roots().size(), 2u);

  c.SetParent(&p, false);
  ExpectNear(c.LocalPosition(), {1, 2, 3});
  ExpectNear(c.Position(), p.TransformPoint({1, 2, 3}));

  // A cycle is refused (a programmer error) and changes nothing.
  engine::ProgrammerErrorTrap trap;
  p.SetParent(&c);
  EXPECT_TRUE(trap.Caught("cannot become a child"));
  EXPECT_EQ(p.Parent(), nullptr);
  EXPECT_EQ(c.Parent(), &p);
}

TEST(TransformPose, WorldPlacementFollowsEveryChangeAboveAfterTheFirst) {
  Scene scene;
  Transform& g = scene.CreateObject("G")->GetTransform();
  Transform& p = scene.CreateObject("P", &g)->GetTransform();
  Transform& c = scene.CreateObject("C", &p)->GetTransform();
  const Vec3 target(3, -2, 7);
  c.SetPosition(target);  // the first placement under this pose of the parents
  const struct {
    const char* change;
    void (*apply)(Transform& grandparent, Transform& parent);
  } cases[] = {
      {"grandparent moves", [](Transform& t, Transform&) { t.SetLocalPosition({5, 1, -4}); }},
      {"grandparent turns", [](Transform& t, Transform&) { t.SetLocalRotation(EulerToQuat({0, 35, 10})); }},
      {"parent scales", [](Transform&, Transform& t) { t.SetLocalScale({2, 0.5f, 3}); }},
      {"parent moves in world space", [](Transform&, Transform& t) { t.SetPosition({-6, 2, 1}); }},
      {"parent leaves for the root", [](Transform&, Transform& t) { t.SetParent(nullptr); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    k.apply(g, p);
    c.SetPosition(target);
    ExpectNear(c.Position(), target);
    ExpectNear(p.InverseTransformPoint(p.TransformPoint({1, 2, 3})), {1, 2, 3});
  }
}

// A pose that only moved since it was last made has its translation alone made again: after any mix
// of moves, turns and scales at any level, read at any points, every matrix is the product of the
// local poses above it.
TEST(TransformPose, MovesAndTurnsInAnyOrderGiveTheComposedPose) {
  Scene scene;
  Transform& g = scene.CreateObject("G")->GetTransform();
  Transform& p = scene.CreateObject("P", &g)->GetTransform();
  Transform& c = scene.CreateObject("C", &p)->GetTransform();
  Transform* chain[] = {&g, &p, &c};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> coord(-5, 5), angle(-180, 180), size(0.5f, 2);
  for (int step = 0; step < 400; ++step) {
    // A few changes before the check, so a pose marked for one kind of change meets another.
    for (int change = 0, changes = 1 + static_cast<int>(rng() % 3); change < changes; ++change) {
      Transform& t = *chain[rng() % 3];
      switch (rng() % 5) {
        case 0: t.SetLocalRotation(EulerToQuat({angle(rng), angle(rng), angle(rng)})); break;
        case 1: t.SetLocalScale({size(rng), size(rng), size(rng)}); break;
        case 2: t.SetLocalPosition({0, 0, 0}); break;
        default: t.SetLocalPosition({coord(rng), coord(rng), coord(rng)}); break;
      }
      if (rng() % 2) (void)chain[rng() % 3]->Position();
    }
    engine::Mat4 composed(1.0f);
    for (Transform* node : chain) {
      composed = composed * glm::translate(engine::Mat4(1.0f), node->LocalPosition()) * glm::mat4_cast(node->LocalRotation()) *
                 glm::scale(engine::Mat4(1.0f), node->LocalScale());
      const engine::Mat4& made = node->LocalToWorld();
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
          ASSERT_NEAR(made[col][row], composed[col][row], 1e-3f * (1 + std::fabs(composed[col][row])))
              << "step " << step << ", " << node->GetSceneObject().Name() << "[" << col << "][" << row << "]";
      ExpectNear(node->Position(), Vec3(composed[3]), 1e-3f * (1 + glm::length(Vec3(composed[3]))));
    }
  }
}

TEST(TransformPose, ZeroScaledParentGivesFinitePoses) {
  Scene scene;
  Transform& p = scene.CreateObject("Popup")->GetTransform();
  Transform& c = scene.CreateObject("Icon", &p)->GetTransform();
  p.SetPosition({1, 1, 0});
  p.SetLocalScale({0, 0, 0});
  c.SetPosition({3, 4, 5});
  EXPECT_TRUE(engine::IsFinite(c.LocalPosition()));
  EXPECT_TRUE(engine::IsFinite(p.InverseTransformPoint({2, 2, 2})));
  ExpectNear(c.Position(), {1, 1, 0});  // everything under a zero scale sits on the parent
  // Flat on one axis only: the other axes still invert exactly.
  p.SetLocalScale({2, 0, 2});
  c.SetPosition({3, 4, 5});
  ExpectNear(c.LocalPosition(), {1, 0, 2.5f});
  p.SetLocalScale({1, 1, 1});
  EXPECT_TRUE(engine::IsFinite(c.Position()));
}

TEST(TransformTree, FindAndGetChild) {
  Scene scene;
  SceneObject* root = scene.CreateObject("Root");
  Transform& r = root->GetTransform();
  Transform& a = scene.CreateObject("A", &r)->GetTransform();
  Transform& b = scene.CreateObject("B", &a)->GetTransform();
  Transform& a2 = scene.CreateObject("A", &r)->GetTransform();  // same name, later sibling
  Transform& b2 = scene.CreateObject("B2", &a2)->GetTransform();

  EXPECT_EQ(r.Find("A"), &a);
  EXPECT_EQ(r.Find("A/B"), &b);
  EXPECT_EQ(a.Find("B"), &b);
  EXPECT_EQ(r.GetChild(1), &a2);

  engine::LogCapture log;
  // The first "A" has no "B2": a path follows first matches only.
  EXPECT_EQ(r.Find("A/B2"), nullptr);
  EXPECT_EQ(r.Find("B"), nullptr);      // not a direct child
  EXPECT_EQ(r.Find("A/B/C"), nullptr);
  EXPECT_EQ(r.Find("a"), nullptr);      // names are exact text
  EXPECT_TRUE(log.Lines().empty());     // a failed find is an answer, not a fault
  (void)b2;

  engine::ProgrammerErrorTrap trap;  // an index past the children is the caller's mistake
  EXPECT_EQ(r.GetChild(2), nullptr);
  EXPECT_EQ(b.GetChild(0), nullptr);
  EXPECT_EQ(trap.Messages().size(), 2u);
  EXPECT_TRUE(trap.Caught("Root"));
  // Nothing moved.
  EXPECT_EQ(r.ChildCount(), 2u);
  EXPECT_EQ(a.ChildCount(), 1u);
  EXPECT_EQ(b.Parent(), &a);
}

}  // namespace
