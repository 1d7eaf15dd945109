#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"

using namespace engine;
using physics_test::MakeBox;
using physics_test::Recorder;

namespace {

struct ReportGroupFixture : ::testing::Test {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene, physics_test::TestSettings());
  std::shared_ptr<ReportGroup> red = Group(1), blue = Group(2);
  static std::shared_ptr<ReportGroup> Group(uint32_t id) {
    auto g = std::make_shared<ReportGroup>();
    g->id = id;
    return g;
  }
  SceneObject* Unit(const char* name, float x, const std::shared_ptr<ReportGroup>& group, bool trigger = true) {
    SceneObject* o = MakeBox(scene, name, {x, 0, 0}, {1, 1, 1}, trigger);
    o->AddComponent<Rigidbody>()->SetIsKinematic(true);
    o->GetComponent<Collider>()->SetReportGroup(group);
    return o;
  }
  void MoveTo(SceneObject* o, float x) {
    o->GetTransform().SetPosition({x, 0, 0});
    world.Step(0.02f);
  }
};

TEST_F(ReportGroupFixture, OnlyTriggerPairsOfOneNonZeroIdGoUnpaired) {
  const auto none = std::shared_ptr<ReportGroup>();
  const auto zero = Group(0);
  struct Case {
    const char* name;
    std::shared_ptr<ReportGroup> a, b;
    bool bTrigger;
    bool reported;
    bool bSwapsKind = false;  // b is built as the other kind first, then switched
  } cases[] = {
      {"one group", red, red, true, false},
      {"two cells, one id", red, Group(1), true, false},
      {"two groups", red, blue, true, true},
      {"one side without a group", red, none, true, true},
      {"id 0 is no group", zero, zero, true, true},
      {"a solid side", red, red, false, true},
      {"a solid side that becomes a trigger", red, red, true, false, true},
      {"a trigger side that becomes solid", red, red, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* a = Unit("A", -3, c.a);
    SceneObject* b = Unit("B", 0, c.b, c.bSwapsKind ? !c.bTrigger : c.bTrigger);
    if (c.bSwapsKind) {
      world.Step(0.02f);
      b->GetComponent<Collider>()->SetIsTrigger(c.bTrigger);
    }
    SceneObject* zone = MakeBox(scene, "Zone", {0, 0, 0}, {1, 1, 1}, true);
    auto* ra = a->AddComponent<Recorder>();
    auto* zr = zone->AddComponent<Recorder>();
    for (float x = -3; x <= 3; x += 0.25f) MoveTo(a, x);
    EXPECT_EQ(ra->Count("enter:B"), c.reported ? 1 : 0);
    EXPECT_EQ(ra->Count("exit:B"), c.reported ? 1 : 0);
    EXPECT_EQ(zr->Count("enter:A"), 1);  // others still see both
    EXPECT_EQ(zr->Count("enter:B"), 1);
    for (SceneObject* o : {a, b, zone}) scene.Destroy(o);
    scene.FlushDestroyed();
  }
}

// A pair keeps the reporting it started touching with when an id changes: units of one side that
// overlap when one of them changes sides do not meet until they part and touch again, and a reported
// pair is not cut short.
TEST_F(ReportGroupFixture, IdChangesTakeEffectForPairsThatStartTouchingAfterwards) {
  auto changing = Group(1);
  SceneObject* a = Unit("A", 0, changing);
  SceneObject* b = Unit("B", 0.5f, red);
  auto* ra = a->AddComponent<Recorder>();
  world.Step(0.02f);
  changing->id = 2;
  MoveTo(b, 0.6f);  // still touching, now of two sides
  MoveTo(b, 0.4f);
  EXPECT_TRUE(ra->log.empty());
  MoveTo(b, 3);
  MoveTo(b, 0.5f);
  EXPECT_EQ(ra->Count("enter:B"), 1);
  changing->id = 1;  // one side again while touching: the pair is reported until it parts
  MoveTo(b, 0.6f);
  EXPECT_EQ(ra->Count("stay:B"), 1);
  EXPECT_EQ(ra->Count("exit:B"), 0);
  MoveTo(b, 3);
  EXPECT_EQ(ra->Count("exit:B"), 1);
  MoveTo(b, 0.5f);
  EXPECT_EQ(ra->Count("enter:B"), 1);
}

TEST_F(ReportGroupFixture, RestingPairsKeepTheirStateAcrossAChange) {
  auto changing = Group(1);
  SceneObject* a = MakeBox(scene, "A", {0, 0, 0}, {1, 1, 1}, true);
  SceneObject* b = MakeBox(scene, "B", {0.5f, 0, 0}, {1, 1, 1}, true);
  a->GetComponent<Collider>()->SetReportGroup(changing);
  b->GetComponent<Collider>()->SetReportGroup(red);
  auto* ra = a->AddComponent<Recorder>();
  for (int i = 0; i < 10; ++i) world.Step(0.02f);  // both leaves come to rest in the broadphase
  changing->id = 2;
  for (int i = 0; i < 10; ++i) world.Step(0.02f);
  MoveTo(b, 0.6f);  // still the same touching
  EXPECT_TRUE(ra->log.empty());
  MoveTo(b, 3);
  MoveTo(b, 0.5f);
  EXPECT_EQ(ra->Count("enter:B"), 1);
}

}  // namespace
