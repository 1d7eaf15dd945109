#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsTestUtil.h"

using namespace engine;
using physics_test::MakeBox;
using physics_test::MakeSphere;
using physics_test::Recorder;

namespace {

// Members are initialised in declaration order, and world refers to what AddPhysics sets up on
// scene, so scene has to stay first.
struct TriggerFixture : ::testing::Test {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene, physics_test::TestSettings());
  // Advances physics only. Nothing here runs the end of a frame, so requested destructions stay
  // pending however many steps pass.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(0.02f);
  }
};

TEST_F(TriggerFixture, EnterOnceStayEachStepExitOnceWhenLeaving) {
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* mover = MakeBox(scene, "Mover", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
  auto* zr = zone->AddComponent<Recorder>();
  auto* mr = mover->AddComponent<Recorder>();
  // 0.1 per step from x = -3 to 3: inside while |x| < 1.25.
  int inside = 0;
  for (int i = 0; i <= 60; ++i) {
    // Computed from i rather than summed up, so rounding errors do not build up along the path.
    const float x = -3.0f + 0.1f * static_cast<float>(i);
    mover->GetTransform().SetPosition({x, 0, 0});
    world.Step(0.02f);
    // 1.25 is half the zone (1) plus half the mover (0.25). The positions from -1.2 to 1.2
    // qualify, 25 in all, which makes one enter and 24 stays.
    if (std::abs(x) < 1.25f - 1e-3f) ++inside;
  }
  EXPECT_EQ(zr->Count("enter:Mover"), 1);
  EXPECT_EQ(zr->Count("exit:Mover"), 1);
  EXPECT_EQ(zr->Count("stay:Mover"), inside - 1);  // the entering step reports enter, not stay
  EXPECT_EQ(mr->Count("enter:Zone"), 1);
  EXPECT_EQ(mr->Count("exit:Zone"), 1);
  EXPECT_EQ(mr->Count("stay:Zone"), inside - 1);
  ASSERT_FALSE(zr->log.empty());
  EXPECT_EQ(zr->log.front(), "enter:Mover");
  EXPECT_EQ(zr->log.back(), "exit:Mover");
}

TEST_F(TriggerFixture, FrameRunsFixedStepsForAccumulatedTime) {
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  // Neither object has a Rigidbody, so this also shows that two colliders without bodies report to
  // each other.
  MakeBox(scene, "Still", {0, 0, 0}, {1, 1, 1}, false);
  auto* zr = zone->AddComponent<Recorder>();
  for (int i = 0; i < 60; ++i) scene.RunFrame(1.0f / 60.0f);  // one second: 50 steps
  EXPECT_EQ(zr->Count("enter:Still"), 1);
  // Stays follow steps, not frames: 60 frames hold 50 steps, the first of which reports enter.
  EXPECT_EQ(zr->Count("stay:Still"), 49);
  scene.RunFrame(0.1f);  // five steps in one frame
  EXPECT_EQ(zr->Count("stay:Still"), 54);
}

enum class Leave { Destroyed, Deactivated, ColliderDisabled, ParentDeactivated, ColliderDestroyed };

struct LeaveCase {
  const char* name;
  Leave how;
};
// The case by its name in test names and failure messages, not as raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

// The fixture supplies the scene and the interface only the parameter, so the same body runs once
// for each way of leaving.
class LeaveTest : public TriggerFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, OtherSideGetsOneExitAndTheLeaverNothingMore) {
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* parent = scene.CreateObject("Parent");
  auto* visitor = MakeBox(scene, "Visitor", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  // The parent sits at the origin, so the visitor stays inside the zone. The link matters to
  // ParentDeactivated, where the visitor itself is never switched off.
  visitor->GetTransform().SetParent(&parent->GetTransform());
  auto* zr = zone->AddComponent<Recorder>();
  auto* vr = visitor->AddComponent<Recorder>();
  // In the Destroyed case the flush ends the recorder's life and vr dangles. The Ref then yields
  // null, which skips the checks on the visitor's side.
  Ref<Recorder> vref(vr);
  Steps(3);
  ASSERT_EQ(zr->Count("enter:Visitor"), 1);
  // Three steps have logged one enter and two stays by now; whatever comes on top is due to
  // leaving.
  const size_t visitorLogBefore = vr->log.size();
  switch (GetParam().how) {
    case Leave::Destroyed: scene.Destroy(visitor); break;
    case Leave::Deactivated: visitor->SetActive(false); break;
    case Leave::ColliderDisabled: visitor->GetComponent<BoxCollider>()->SetEnabled(false); break;
    case Leave::ParentDeactivated: parent->SetActive(false); break;
    case Leave::ColliderDestroyed: scene.Destroy(visitor->GetComponent<BoxCollider>()); break;
  }
  Steps(2);  // a requested destruction waits for the end of the frame; steps before it report nothing
  scene.FlushDestroyed();
  Steps(3);
  EXPECT_EQ(zr->Count("exit:Visitor"), 1);
  EXPECT_EQ(zr->Count("enter:Visitor"), 1);
  // Both stays date from the first three steps. Leaving must not add another, even while a
  // destruction is still pending.
  EXPECT_EQ(zr->Count("stay:Visitor"), 2);
  if (Recorder* alive = vref.Get()) {
    // Only a leaver that stays enabled on a live object hears of its own exit.
    const bool hears = GetParam().how == Leave::ColliderDisabled || GetParam().how == Leave::ColliderDestroyed;
    EXPECT_EQ(alive->log.size(), visitorLogBefore + (hears ? 1u : 0u));
    if (hears) {
      EXPECT_EQ(alive->log.back(), "exit:Zone");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, LeaveTest,
                         ::testing::Values(LeaveCase{"Destroyed", Leave::Destroyed},
                                           LeaveCase{"Deactivated", Leave::Deactivated},
                                           LeaveCase{"ColliderDisabled", Leave::ColliderDisabled},
                                           LeaveCase{"ParentDeactivated", Leave::ParentDeactivated},
                                           LeaveCase{"ColliderDestroyed", Leave::ColliderDestroyed}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TriggerFixture, ObjectWaitingForDestructionGetsNoReports) {
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* zr = zone->AddComponent<Recorder>();
  Steps(1);
  // Enters in the step after its destruction was requested: nobody hears of it.
  auto* late = MakeBox(scene, "Late", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  // Attached before the destruction is requested, so an empty log means that reports were
  // withheld, not that nobody listened.
  auto* lr = late->AddComponent<Recorder>();
  scene.Destroy(late);
  Steps(2);
  EXPECT_TRUE(lr->log.empty());
  EXPECT_TRUE(zr->log.empty());
  // And a receiver being destroyed hears nothing while the other side keeps going.
  auto* guest = MakeBox(scene, "Guest", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  Steps(1);
  EXPECT_EQ(zr->Count("enter:Guest"), 1);
  scene.Destroy(zone);
  // Added only after the zone's destruction was requested, so this log starts with the zone's
  // departure and holds no earlier enter.
  auto* gr = guest->AddComponent<Recorder>();
  Steps(1);
  // zr may still be read because the zone is only marked so far. After the flush below, only the
  // guest's recorder is used.
  EXPECT_EQ(zr->Count("stay:Guest"), 0);
  // The exit arrives in the first step after the request, before the object is gone. The later
  // check shows that the flush does not cause a second one.
  EXPECT_EQ(gr->Count("exit:Zone"), 1);
  scene.FlushDestroyed();
  Steps(1);
  EXPECT_EQ(gr->Count("exit:Zone"), 1);
}

TEST_F(TriggerFixture, LayerMatrixDropsIgnoredPairs) {
  const int a = *world.Settings().layers.NameToLayer("A");
  const int b = *world.Settings().layers.NameToLayer("B");
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true, a);
  MakeBox(scene, "OnB", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, b);
  // The control case: it overlaps the same zone from a layer that A does not ignore, so the
  // missing report for OnB must come from the layer matrix.
  MakeBox(scene, "OnDefault", {0.3f, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 0);
  auto* zr = zone->AddComponent<Recorder>();
  Steps(2);
  EXPECT_EQ(zr->Count("enter:OnB"), 0);
  EXPECT_EQ(zr->Count("enter:OnDefault"), 1);
  // Moving to an allowed layer takes effect at the next step.
  scene.FindObject("OnB")->SetLayer(0);
  // OnB has not moved, so the layer change alone must make the world look at this overlapping pair
  // again.
  Steps(1);
  EXPECT_EQ(zr->Count("enter:OnB"), 1);
}

struct ShapeCase {
  const char* name;
  bool touching;
  std::function<void(Scene&)> build;  // makes "P" (a trigger) and "Q"
};
// The case by its name in test names and failure messages, not as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Each case builds its own pair in a new scene. The test body finds the objects by name, so build
// has to call them exactly "P" and "Q".
class ExactShapeTest : public TriggerFixture, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ExactShapeTest, TouchingOnlyWhenShapesOverlap) {
  GetParam().build(scene);
  auto* r = scene.FindObject("P")->AddComponent<Recorder>();
  Steps(2);
  // Of the two steps only the first may report enter, so a touching pair counts 1 and not 2.
  EXPECT_EQ(r->Count("enter:Q"), GetParam().touching ? 1 : 0);
}

// gap is the space between the facing corners, each 0.7071 from its centre. With 0.3 they stand
// apart at x = 0.707 and 1.007; with -0.2 they reach 0.2 into each other.
void RotatedBoxes(Scene& s, float gap) {
  // Two unit cubes turned 45 degrees about y, side by side on x: their bounding boxes (width 1.414)
  // overlap well before their corners meet.
  auto* p = MakeBox(s, "P", {0, 0, 0}, {1, 1, 1}, true);
  auto* q = MakeBox(s, "Q", {1.4142f + gap, 0, 0}, {1, 1, 1}, false);
  p->GetTransform().SetEulerAngles({0, 45, 0});
  q->GetTransform().SetEulerAngles({0, 45, 0});
}

// The height of 3 includes both caps: the cap centres lie 1 from the middle and the ends 1.5.
// Direction 0 lies along x and 1 along y.
void CapsuleAt(Scene& s, const Vec3& pos, int direction) {
  auto* q = s.CreateObject("Q");
  q->GetTransform().SetPosition(pos);
  auto* c = q->AddComponent<CapsuleCollider>();
  c->SetRadius(0.5f);
  c->SetHeight(3.0f);
  c->SetDirection(direction);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ExactShapeTest,
    ::testing::Values(
        ShapeCase{"RotatedBoxesAabbsOverlapOnly", false, [](Scene& s) { RotatedBoxes(s, 0.3f); }},
        ShapeCase{"RotatedBoxesCornersMeet", true, [](Scene& s) { RotatedBoxes(s, -0.2f); }},
        // Sphere of radius 0.5 off the box corner (1,1,1) along the diagonal, 0.2 away from it.
        ShapeCase{"SphereNearBoxCorner", false,
                  [](Scene& s) {
                    MakeBox(s, "P", {0, 0, 0}, {2, 2, 2}, true);
                    // The centre lies about 0.404 beyond the corner on each axis, so the sphere's
                    // bounds begin near 0.904, inside the box's 1. A test of bounds alone would
                    // wrongly report a touch.
                    MakeSphere(s, "Q", Vec3(1) + glm::normalize(Vec3(1)) * 0.7f, 0.5f, false);
                  }},
        ShapeCase{"SphereIntoBoxCorner", true,
                  [](Scene& s) {
                    MakeBox(s, "P", {0, 0, 0}, {2, 2, 2}, true);
                    // The corner is 0.4 from the centre, within the radius of 0.5.
                    MakeSphere(s, "Q", Vec3(1) + glm::normalize(Vec3(1)) * 0.4f, 0.5f, false);
                  }},
        ShapeCase{"SpheresApart", false,
                  [](Scene& s) {
                    MakeSphere(s, "P", {0, 0, 0}, 1.0f, true);
                    MakeSphere(s, "Q", {1.5f, 1.0f, 0}, 0.5f, false);  // distance 1.80 > 1.5
                  }},
        ShapeCase{"CapsuleAlongXReachesBox", true,
                  [](Scene& s) {
                    MakeBox(s, "P", {0, 0, 0}, {1, 1, 1}, true);
                    CapsuleAt(s, {1.9f, 0, 0}, 0);  // reaches to x = 0.4
                  }},
        ShapeCase{"CapsuleAlongYMissesBox", false,
                  [](Scene& s) {
                    MakeBox(s, "P", {0, 0, 0}, {1, 1, 1}, true);
                    CapsuleAt(s, {1.2f, 0, 0}, 1);  // reaches to x = 0.7
                  }},
        ShapeCase{"CapsuleCapMissesBoxCorner", false,
                  [](Scene& s) {
                    // The capsule's middle is at (0.94, 1.94), which puts its lower cap centre at
                    // (0.94, 0.94). Its bounds begin at 0.44 on x and y, short of the box's 0.5,
                    // while the edge is 0.62 away from a cap of radius 0.5.
                    MakeBox(s, "P", {0, 0, 0}, {1, 1, 1}, true);
                    // Cap centre 0.62 beyond the edge (0.5, 0.5) diagonally: AABBs overlap, shapes do not.
                    CapsuleAt(s, {0.5f + 0.44f, 0.5f + 0.44f + 1.0f, 0}, 1);
                  }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TriggerFixture, VolumeFollowsLossyScale) {
  auto* parent = scene.CreateObject("Parent");
  auto* radius = MakeSphere(scene, "Radius", {0, 0, 0}, 1.0f, true);
  radius->GetTransform().SetParent(&parent->GetTransform());
  MakeBox(scene, "Far", {2.5f, 0, 0}, {0.2f, 0.2f, 0.2f}, false);
  auto* r = radius->AddComponent<Recorder>();
  Steps(1);
  // The box begins at x = 2.4, out of reach for a radius of 1.
  EXPECT_EQ(r->Count("enter:Far"), 0);
  // Only the parent changes, so the collider has to notice a scale it inherits.
  parent->GetTransform().SetLocalScale(Vec3(3));  // radius 3 now reaches the box
  Steps(1);
  EXPECT_EQ(r->Count("enter:Far"), 1);
  EXPECT_NEAR(radius->GetComponent<SphereCollider>()->GetBounds().max.x, 3.0f, 1e-4f);
  // A new, unscaled parent (local values kept) shrinks it back.
  auto* plain = scene.CreateObject("Plain");
  // Keeping local values matters: the sphere's own scale is 1, so without the parent's 3 its
  // radius is 1 again. Keeping the world scale would leave the box in reach and bring no exit.
  radius->GetTransform().SetParent(&plain->GetTransform(), false);
  Steps(1);
  EXPECT_EQ(r->Count("exit:Far"), 1);
}

TEST_F(TriggerFixture, BadInputIsReportedAndLeftOutWhileOthersRun) {
  // Must exist before the bad objects are built, so that no message is missed whether it comes at
  // creation or during a step.
  LogCapture capture;
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* zr = zone->AddComponent<Recorder>();
  auto* flat = MakeBox(scene, "Flat", {0, 0, 0}, {1, 0, 1}, false);
  auto* nan = MakeSphere(scene, "NaNPos", {0, 0, 0}, 0.5f, false);
  // The radius is valid here; the position alone keeps this sphere out.
  nan->GetTransform().SetPosition({std::nanf(""), 0, 0});
  auto* neg = MakeSphere(scene, "Negative", {0, 0, 0}, -1.0f, false);
  MakeBox(scene, "Good", {0, 0, 0}, {1, 1, 1}, false);
  // TestSettings names four layers, so 30 has no entry.
  auto* badLayer = MakeBox(scene, "BadLayer", {0, 0, 0}, {1, 1, 1}, false, 30);
  Steps(3);
  EXPECT_TRUE(capture.Contains("BoxCollider on 'Flat'"));
  EXPECT_TRUE(capture.Contains("SphereCollider on 'NaNPos'"));
  EXPECT_TRUE(capture.Contains("SphereCollider on 'Negative'"));
  EXPECT_TRUE(capture.Contains("BoxCollider on 'BadLayer'"));
  EXPECT_EQ(capture.Lines().size(), 4u);  // once each, not once per step
  EXPECT_FALSE(flat->GetComponent<BoxCollider>()->InWorld());
  EXPECT_FALSE(neg->GetComponent<SphereCollider>()->InWorld());
  EXPECT_FALSE(badLayer->GetComponent<BoxCollider>()->InWorld());
  // Comparing the whole log shows both that the good box is reported as usual and that none of the
  // four bad ones slips in.
  EXPECT_EQ(zr->log, (std::vector<std::string>{"enter:Good", "stay:Good", "stay:Good"}));
  // Fixed input joins the world.
  flat->GetComponent<BoxCollider>()->SetSize({1, 1, 1});
  // The bad colliders are neither enabled again nor added anew: correcting the value is enough for
  // the next step to take them in.
  nan->GetTransform().SetPosition({0, 0, 0});
  Steps(1);
  EXPECT_EQ(zr->Count("enter:Flat"), 1);
  EXPECT_EQ(zr->Count("enter:NaNPos"), 1);
}

TEST_F(TriggerFixture, UnknownLayerNamesAreReported) {
  LogCapture capture;
  const LayerMask mask = world.Mask({"A", "Nope"});
  // An unknown name is logged and left out, and the rest of the mask still holds.
  EXPECT_EQ(mask, LayerMask::Of(*world.Settings().layers.NameToLayer("A")));
  EXPECT_TRUE(capture.Contains("\"Nope\""));
  // Drops the message about "Nope", so that the count of two below covers the parsing alone.
  capture.Clear();
  // Two kinds of bad entry: a pair that names an unknown layer, and a string where a pair belongs.
  // Each gets its own message with the source name and its index in the list, so the first does
  // not stop the second from being checked.
  ParsePhysicsSettings(R"({"layers":["Default","A"],"ignore":[["A","Ghost"], "x"]})", "Settings/PhysicsLayers");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_TRUE(capture.Contains("Settings/PhysicsLayers: ignore[0]: unknown physics layer \"Ghost\""));
  EXPECT_TRUE(capture.Contains("Settings/PhysicsLayers: ignore[1]"));
}

// A handler that disables and destroys colliders while reports are handed out.
struct Disabler : Component, ITriggerReceiver {
  std::vector<std::string> seen;
  void OnTriggerEnter(Collider& other) override {
    seen.push_back("enter:" + other.GetSceneObject().Name());
    // B goes by deactivating its object and C by disabling just the collider, so both ways of
    // removal happen in the middle of a report.
    if (other.GetSceneObject().Name() == "B") other.GetSceneObject().SetActive(false);
    if (other.GetSceneObject().Name() == "C") other.SetEnabled(false);
  }
  void OnTriggerExit(Collider& other) override { seen.push_back("exit:" + other.GetSceneObject().Name()); }
};

TEST_F(TriggerFixture, HandlersMayRemoveCollidersDuringReports) {
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* d = zone->AddComponent<Disabler>();
  MakeBox(scene, "B", {0.1f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  MakeBox(scene, "C", {-0.1f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  Steps(3);
  // Stays are not recorded by this handler, so four entries are one enter and one exit for each of
  // the two boxes. Their order is left open.
  ASSERT_EQ(d->seen.size(), 4u);
  EXPECT_EQ(std::count(d->seen.begin(), d->seen.end(), "exit:B"), 1);
  EXPECT_EQ(std::count(d->seen.begin(), d->seen.end(), "exit:C"), 1);
  // Removal inside a handler must also clear the world's own record of touching pairs, not merely
  // send the exits.
  EXPECT_EQ(world.TouchingTriggerPairs(), 0u);
}

// Which of two pairs that begin in the same step is told first: the older collider's pair may not
// always go first (of two warriors striking one building in one step, one side would always strike
// first), and the same seed tells them in the same order.
std::string FirstEnterTold(uint64_t seed, int visits) {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene, physics_test::TestSettings());
  scene.GetRandom().Seed(seed);
  auto* zone = MakeBox(scene, "Zone", {0, 0, 0}, {2, 2, 2}, true);
  auto* older = MakeBox(scene, "Older", {5, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
  auto* younger = MakeBox(scene, "Younger", {5, 3, 0}, {0.5f, 0.5f, 0.5f}, false);
  auto* zr = zone->AddComponent<Recorder>();
  std::string order;
  for (int i = 0; i < visits; ++i) {
    older->GetTransform().SetPosition({0.2f, 0, 0});
    younger->GetTransform().SetPosition({-0.2f, 0, 0});
    zr->log.clear();
    world.Step(0.02f);
    EXPECT_EQ(zr->Count("enter:Older") + zr->Count("enter:Younger"), 2);
    order += zr->log.empty() ? '-' : zr->log.front() == "enter:Older" ? 'O' : 'Y';
    older->GetTransform().SetPosition({5, 0, 0});
    younger->GetTransform().SetPosition({5, 3, 0});
    world.Step(0.02f);
  }
  return order;
}

TEST(TriggerEnterOrder, PairsBeginningInOneStepAreToldInASeededOrderThatFavoursNeitherCollider) {
  int olderFirst = 0, total = 0;
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    const std::string order = FirstEnterTold(seed, 8);
    EXPECT_EQ(order, FirstEnterTold(seed, 8)) << "seed " << seed;
    olderFirst += static_cast<int>(std::count(order.begin(), order.end(), 'O'));
    total += static_cast<int>(order.size());
  }
  // 320 fair coin flips fall outside 130-190 about once in a thousand runs; key order gives 320.
  EXPECT_GT(olderFirst, 130) << "of " << total;
  EXPECT_LT(olderFirst, 190) << "of " << total;
}

}  // namespace
