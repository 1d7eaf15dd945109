#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/RenderComponents.h"
#include "engine/assets/Template.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"

using namespace engine;
using physics_test::MakeBox;
using physics_test::MakeSphere;
using physics_test::Recorder;

namespace {

struct WorldFixture : ::testing::Test {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene, physics_test::TestSettings());
  int A() const { return *world.Settings().layers.NameToLayer("A"); }
  int B() const { return *world.Settings().layers.NameToLayer("B"); }
};

TEST_F(WorldFixture, RaycastAllIsSortedMaskedAndHitsTriggers) {
  // Made far to near so that creation order cannot pass for distance order.
  MakeBox(scene, "Far", {9, 0, 0}, {1, 1, 1}, false, B());
  MakeBox(scene, "Mid", {6, 0, 0}, {1, 1, 1}, true, A());
  MakeSphere(scene, "Near", {3, 0, 0}, 0.5f, false);
  MakeBox(scene, "Beside", {6, 3, 0}, {1, 1, 1}, false);

  auto hits = world.RaycastAll({0, 0, 0}, {2, 0, 0}, 100.0f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object->Name(), "Near");
  EXPECT_EQ(hits[1].object->Name(), "Mid");
  EXPECT_EQ(hits[2].object->Name(), "Far");
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[1].point.x, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[1].normal.x, -1.0f, 1e-3f);
  EXPECT_EQ(hits[2].collider, scene.FindObject("Far")->GetComponent<BoxCollider>());

  hits = world.RaycastAll({0, 0, 0}, {1, 0, 0}, 100.0f, world.Mask({"A", "B"}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object->Name(), "Mid");
  EXPECT_EQ(hits[1].object->Name(), "Far");

  EXPECT_EQ(world.RaycastAll({0, 0, 0}, {1, 0, 0}, 6.0f).size(), 2u);  // Far begins at 8.5

  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 100.0f, world.Mask({"A"})));
  EXPECT_EQ(hit.object->Name(), "Mid");  // a trigger volume is hit
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.object->Name(), "Near");
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit, 2.4f));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {-1, 0, 0}, hit));
}

TEST_F(WorldFixture, RaycastSeesMovedCollidersAfterSyncAndRejectsBadRays) {
  auto* box = MakeBox(scene, "Box", {5, 0, 0}, {1, 1, 1}, false);
  RaycastHit hit;
  box->GetTransform().SetPosition({5, 0, 4});
  world.SyncTransforms();
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, hit));
  ASSERT_TRUE(world.Raycast({0, 0, 4}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.object, box);
  box->SetActive(false);
  EXPECT_FALSE(world.Raycast({0, 0, 4}, {1, 0, 0}, hit));

  LogCapture capture;
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_TRUE(world.RaycastAll({std::nanf(""), 0, 0}, {1, 0, 0}).empty());
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(WorldFixture, PushedBoxLandsAndRestsOnGround) {
  auto* ground = MakeBox(scene, "Ground", {0, -0.5f, 0}, {40, 1, 40}, false);
  auto* crate = MakeBox(scene, "Crate", {0, 3, 0}, {1, 1, 1}, false);
  auto* body = crate->AddComponent<Rigidbody>();
  body->SetMass(2.0f);
  body->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousSpeculative);
  auto* cr = crate->AddComponent<Recorder>();
  auto* gr = ground->AddComponent<Recorder>();
  // 100 N sideways for one step of 0.02 s on 2 kg: 1 m/s.
  body->AddForceAtPosition({100, 0, 0}, crate->GetTransform().Position());
  scene.RunFrame(0.02f);
  EXPECT_NEAR(body->Velocity().x, 1.0f, 0.02f);
  EXPECT_LT(crate->GetTransform().Position().y, 3.0f);  // falling, transform driven by the body
  for (int i = 0; i < 250; ++i) scene.RunFrame(0.02f);  // five seconds
  const Vec3 p = crate->GetTransform().Position();
  EXPECT_NEAR(p.y, 0.5f, 0.03f);
  EXPECT_GT(p.x, 0.3f);  // pushed along x before friction stopped it
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);
  EXPECT_EQ(cr->Count("center:Ground"), 1);
  EXPECT_EQ(gr->Count("center:Crate"), 1);
  EXPECT_GT(cr->Count("cstay:Ground"), 100);
  ASSERT_FALSE(cr->collisions.empty());
  const Collision& first = cr->collisions.front();
  ASSERT_FALSE(first.contacts.empty());
  EXPECT_NEAR(first.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the crate
  EXPECT_NEAR(first.relativeVelocity.y, 7.0f, 0.5f);  // the ground rises towards the falling crate: sqrt(2 g 2.5)
  // Lifting the crate off the ground ends the contact.
  body->SetIsKinematic(true);
  crate->GetTransform().SetPosition({0, 5, 0});
  scene.RunFrame(0.02f);
  EXPECT_EQ(cr->Count("cexit:Ground"), 1);
}

TEST_F(WorldFixture, OffCentreForceSpinsAndNoGravityFloats) {
  auto* crate = MakeBox(scene, "Crate", {0, 3, 0}, {1, 1, 1}, false);
  auto* body = crate->AddComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->AddForceAtPosition({0, 0, 50}, {0.5f, 3, 0});  // at the +x face: turns about y
  for (int i = 0; i < 10; ++i) scene.RunFrame(0.02f);
  EXPECT_NEAR(crate->GetTransform().Position().y, 3.0f, 1e-4f);
  EXPECT_GT(crate->GetTransform().Position().z, 0.0f);
  EXPECT_GT(glm::length(glm::eulerAngles(crate->GetTransform().Rotation())), 0.05f);
}

TEST_F(WorldFixture, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
  auto* pusher = MakeBox(scene, "Pusher", {-2, 0.5f, 0}, {1, 1, 1}, false);
  pusher->AddComponent<Rigidbody>()->SetIsKinematic(true);
  MakeBox(scene, "Ground", {0, -0.5f, 0}, {40, 1, 40}, false);
  auto* ball = MakeSphere(scene, "Ball", {0, 0.5f, 0}, 0.5f, false);
  ball->AddComponent<Rigidbody>();
  for (int i = 0; i < 50; ++i) {
    pusher->GetTransform().SetPosition({-2 + 0.04f * static_cast<float>(i), 0.5f, 0});
    scene.RunFrame(0.02f);
  }
  EXPECT_NEAR(pusher->GetTransform().Position().x, -0.04f, 1e-4f);
  EXPECT_GT(ball->GetTransform().Position().x, 0.4f);
}

TEST(Camera, ScreenRayAndWorldPointRoundTrip) {
  HeadlessPlatform platform({}, 1080, 1920);
  Scene scene(&platform);
  auto* o = scene.CreateObject("Cam");
  o->GetTransform().SetPosition({0, 20, -10});
  o->GetTransform().SetEulerAngles({60, 0, 0});
  auto* cam = o->AddComponent<Camera>();
  cam->fieldOfView = 50;
  EXPECT_EQ(Camera::Main(scene), nullptr);
  cam->isMain = true;
  EXPECT_EQ(Camera::Main(scene), cam);

  const Ray centre = cam->ScreenPointToRay({540, 960});
  EXPECT_NEAR(glm::dot(centre.direction, o->GetTransform().Forward()), 1.0f, 1e-5f);
  for (const Vec2 screen : {Vec2(0, 0), Vec2(1080, 1920), Vec2(100, 1500), Vec2(900, 300)}) {
    const Ray ray = cam->ScreenPointToRay(screen);
    const Vec3 world = ray.GetPoint(17.0f);
    const Vec3 back = cam->WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, screen.x, 1e-2f);
    EXPECT_NEAR(back.y, screen.y, 1e-2f);
    EXPECT_GT(back.z, 0.0f);
    const Vec3 again = cam->ScreenToWorldPoint(back);
    EXPECT_NEAR(glm::distance(again, world), 0.0f, 1e-3f);
  }
  // Left-handed, +z forward: a point up and to the right of the view lands up and right on screen.
  o->GetTransform().SetPosition({0, 0, 0});
  o->GetTransform().SetEulerAngles({0, 0, 0});
  const Vec3 s = cam->WorldToScreenPoint({1, 1, 10});
  EXPECT_GT(s.x, 540.0f);
  EXPECT_GT(s.y, 960.0f);
  EXPECT_NEAR(s.z, 10.0f, 1e-5f);
  // The top edge of the screen is half the vertical field of view above the axis.
  const Vec3 top = cam->WorldToScreenPoint({0, 10 * std::tan(glm::radians(25.0f)), 10});
  EXPECT_NEAR(top.y, 1920.0f, 0.5f);
}

// With the directory installed the main camera is found among the enabled cameras, not by walking
// the scene, and the answer is the one a search gives: disabled or destroyed cameras drop out, and
// with two main cameras the first in scene order wins.
TEST(CameraDirectory, MainFollowsEnablingDisablingAndSceneOrder) {
  for (const bool withDirectory : {false, true}) {
    SCOPED_TRACE(withDirectory ? "directory" : "search");
    Scene scene;
    if (withDirectory) scene.AddSystem<CameraDirectory>();
    for (int i = 0; i < 50; ++i) scene.CreateObject("Filler");
    auto* first = scene.CreateObject("First")->AddComponent<Camera>();
    auto* second = scene.CreateObject("Second")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(scene), nullptr);
    second->isMain = true;
    EXPECT_EQ(Camera::Main(scene), second);
    first->isMain = true;
    EXPECT_EQ(Camera::Main(scene), first);
    first->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(scene), second);
    if (withDirectory) {
      EXPECT_EQ(scene.GetSystem<CameraDirectory>()->enabled, (std::vector<Camera*>{second}));
    }
    scene.Destroy(&second->GetSceneObject());
    scene.RunFrame(1 / 60.f);
    EXPECT_EQ(Camera::Main(scene), nullptr);
    first->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(scene), first);
  }
}

TEST(PhysicsRegistration, TemplatesReadColliderAndBodyFields) {
  ComponentRegistry reg;
  RegisterPhysicsComponents(reg);
  RegisterRenderComponents(reg);
  ResourceStore store(WB_ASSETS_DIR, reg);
  Scene scene;
  AddPhysics(scene, LoadPhysicsSettings(store));
  auto json = Json::parse(R"({"name":"W","layer":"Default","components":[
      {"type":"BoxCollider","size":[2,3,4],"center":[0,1,0],"isTrigger":true},
      {"type":"Rigidbody","isKinematic":true,"useGravity":false,"mass":3,"collisionDetectionMode":3},
      {"type":"CapsuleCollider","radius":0.25,"height":1.5,"direction":2},
      {"type":"SphereCollider","radius":0.7},
      {"type":"Camera","fieldOfView":40,"isMain":true}]})");
  auto t = ParseTemplate(json, "mem", store);
  ASSERT_TRUE(t);
  auto* o = t->Instantiate(scene);
  auto* box = o->GetComponent<BoxCollider>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Size(), Vec3(2, 3, 4));
  EXPECT_TRUE(box->IsTrigger());
  EXPECT_TRUE(box->InWorld());
  auto* rb = o->GetComponent<Rigidbody>();
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_FALSE(rb->UseGravity());
  EXPECT_EQ(rb->GetCollisionDetectionMode(), CollisionDetectionMode::ContinuousSpeculative);
  EXPECT_EQ(o->GetComponent<CapsuleCollider>()->Direction(), 2);
  EXPECT_FLOAT_EQ(o->GetComponent<SphereCollider>()->Radius(), 0.7f);
  EXPECT_EQ(Camera::Main(scene)->fieldOfView, 40.0f);
  // The project's layers carry the names the game uses.
  for (const char* name : {"Default", "Ground", "Selectable", "Building", "Obstacle", "Water", "Warrior", "JellyCenter", "UI"})
    EXPECT_TRUE(store.Layers().NameToLayer(name)) << name;
  EXPECT_EQ(box->ClosestPointOnBounds({10, 1, 0}), Vec3(1, 1, 0));
  EXPECT_EQ(box->ClosestPointOnBounds({0.2f, 1, 0}), Vec3(0.2f, 1, 0));
}

}  // namespace

namespace {

TEST_F(WorldFixture, RaysHitRotatedBoxesAndCapsulesExactly) {
  // A box turned 45 degrees about y: its corner points at the ray, 0.707 in front of its centre.
  auto* box = MakeBox(scene, "Box", {0, 0, 5}, {1, 1, 1}, false);
  box->GetTransform().SetEulerAngles({0, 45, 0});
  auto* cap = scene.CreateObject("Capsule");
  cap->GetTransform().SetPosition({3, 0, 5});
  auto* c = cap->AddComponent<CapsuleCollider>();
  c->SetRadius(0.5f);
  c->SetHeight(3.0f);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);  // queries see the pose of the last step until synced
  world.SyncTransforms();
  ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 5.0f - 0.7071f, 1e-3f);
  ASSERT_TRUE(world.Raycast({0.3f, 0, 0}, {0, 0, 1}, hit));  // right of the corner: the face turned to +x, -z
  EXPECT_NEAR(hit.distance, 5.0f - 0.7071f + 0.3f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, 0.7071f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -0.7071f, 1e-3f);
  // The capsule's upper cap: a ray at height 1.3 meets the sphere of radius 0.5 around y = 1.
  ASSERT_TRUE(world.Raycast({3, 1.3f, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.object, cap);
  EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(0.25f - 0.09f), 2e-3f);
  EXPECT_FALSE(world.Raycast({3.45f, 1.45f, 0}, {0, 0, 1}, hit));  // inside the bounds, outside the cap
  // A ray that starts inside a volume does not report it.
  EXPECT_FALSE(world.Raycast({0, 0, 5}, {0, 0, 1}, hit, 3.0f));
}

}  // namespace

namespace {

// Changes its own body while contacts are being handed out.
struct Switcher : Component, ICollisionReceiver {
  int stays = 0;
  void OnCollisionStay(const Collision& c) override {
    if (++stays == 3) {
      GetSceneObject().GetComponent<Rigidbody>()->SetMass(4.0f);  // rebuilds the body mid-report
      c.collider->GetSceneObject().GetComponent<BoxCollider>()->SetSize({30, 1, 30});
    }
  }
};

TEST_F(WorldFixture, RebuildingBodiesDuringContactReportsIsSafe) {
  MakeBox(scene, "Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
  auto* a = MakeBox(scene, "A", {0, 0.5f, 0}, {1, 1, 1}, false);
  a->AddComponent<Rigidbody>();
  auto* sw = a->AddComponent<Switcher>();
  auto* rec = a->AddComponent<Recorder>();
  for (int i = 0; i < 60; ++i) scene.RunFrame(0.02f);
  EXPECT_GT(sw->stays, 10);
  EXPECT_EQ(rec->Count("center:Ground"), 1);  // a rebuild keeps the contact going
  EXPECT_EQ(rec->Count("cexit:Ground"), 0);
  EXPECT_NEAR(a->GetTransform().Position().y, 0.5f, 0.03f);
}

}  // namespace

namespace {

struct RayRecord {
  std::vector<RaycastHit> all;
  bool nearest = false;
  RaycastHit hit;
};

void ExpectSameHits(const RayRecord& a, const RayRecord& b, size_t ray) {
  ASSERT_EQ(a.all.size(), b.all.size()) << "ray " << ray;
  for (size_t i = 0; i < a.all.size(); ++i) {
    EXPECT_EQ(a.all[i].collider, b.all[i].collider) << "ray " << ray << " hit " << i;
    EXPECT_FLOAT_EQ(a.all[i].distance, b.all[i].distance) << "ray " << ray;
    EXPECT_FLOAT_EQ(a.all[i].normal.x, b.all[i].normal.x) << "ray " << ray;
    EXPECT_FLOAT_EQ(a.all[i].normal.y, b.all[i].normal.y) << "ray " << ray;
    EXPECT_FLOAT_EQ(a.all[i].normal.z, b.all[i].normal.z) << "ray " << ray;
  }
  ASSERT_EQ(a.nearest, b.nearest) << "ray " << ray;
  if (a.nearest) {
    EXPECT_EQ(a.hit.collider, b.hit.collider) << "ray " << ray;
    EXPECT_FLOAT_EQ(a.hit.distance, b.hit.distance) << "ray " << ray;
  }
}

}  // namespace

// Many rays after one change go through the world's grid of collider boxes, a few through the broadphase
// tree: both must find the same hits for rotated boxes, spheres, capsules, a wide ground, a far-flung box,
// masks, limits and origins inside volumes.
TEST_F(WorldFixture, RayGridFindsWhatTheTreeFinds) {
  uint32_t seed = 12345;
  auto rnd = [&](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
  };
  MakeBox(scene, "Ground", {0, -0.5f, 0}, {80, 1, 80}, false);
  MakeBox(scene, "Far", {300, 2, -40}, {2, 2, 2}, false);
  for (int i = 0; i < 60; ++i) {
    const Vec3 p{rnd(-20, 20), rnd(0, 4), rnd(-20, 20)};
    SceneObject* o;
    if (i % 3 == 0) {
      o = MakeSphere(scene, "S", p, rnd(0.2f, 1.5f), i % 2 == 0);
    } else if (i % 5 == 1) {
      o = scene.CreateObject("C");
      o->GetTransform().SetPosition(p);
      auto* c = o->AddComponent<CapsuleCollider>();
      c->SetRadius(0.4f);
      c->SetHeight(2.0f);
      c->SetDirection(i % 3);
    } else {
      o = MakeBox(scene, "B", p, {rnd(0.3f, 3), rnd(0.3f, 3), rnd(0.3f, 3)}, i % 2 == 1, i % 4 == 0 ? A() : B());
    }
    if (i % 2 == 0) o->GetTransform().SetEulerAngles({rnd(0, 90), rnd(0, 360), rnd(0, 90)});
  }
  SceneObject* mover = MakeBox(scene, "Mover", {0, 50, 0}, {1, 1, 1}, false);
  scene.RunFrame(0.02f);

  struct Query {
    Vec3 origin, direction;
    float maxDistance;
    LayerMask mask;
  };
  std::vector<Query> queries;
  for (int i = 0; i < 150; ++i) {
    Query q{{rnd(-25, 25), rnd(-1, 5), rnd(-25, 25)}, {rnd(-1, 1), rnd(-0.3f, 0.3f), rnd(-1, 1)}, rnd(1, 60),
            LayerMask::All()};
    if (i % 7 == 0) q.direction = {i % 2 ? 1.0f : 0.0f, i % 14 == 0 ? -1.0f : 0.0f, 0};  // axis-aligned
    if (i % 9 == 0) q.maxDistance = std::numeric_limits<float>::infinity();
    if (i % 5 == 0) q.mask = world.Mask({"A"});
    queries.push_back(q);
  }
  auto cast = [&](const Query& q) {
    RayRecord r;
    world.RaycastAll(q.origin, q.direction, q.maxDistance, q.mask, r.all);
    r.nearest = world.Raycast(q.origin, q.direction, r.hit, q.maxDistance, q.mask);
    return r;
  };
  std::vector<RayRecord> tree;
  size_t hits = 0;
  for (size_t i = 0; i < queries.size(); ++i) {
    // Moving a box nobody's rays reach keeps every query among the first few after a change.
    mover->GetTransform().SetPosition({0, 50, i % 2 ? 1.0f : 0.0f});
    world.SyncTransforms();
    tree.push_back(cast(queries[i]));
    hits += tree.back().all.size();
  }
  EXPECT_GT(hits, 50u);
  for (int i = 0; i < 40; ++i) cast(queries[0]);  // past the tree's share: the grid is built
  for (size_t i = 0; i < queries.size(); ++i) ExpectSameHits(tree[i], cast(queries[i]), i);
}

// A pile of crates tumbling onto the ground; besides it, boxes on a layer that pairs with nothing
// move among them and reshape the broadphase tree, which then finds the crates' pairs in another
// order. The crates must end exactly where they end without them.
std::vector<Vec3> PileAfterFall(bool bystanders) {
  Scene scene;
  PhysicsWorld& world = AddPhysics(scene, physics_test::TestSettings());
  const int a = *world.Settings().layers.NameToLayer("A");
  const int b = *world.Settings().layers.NameToLayer("B");
  MakeBox(scene, "Ground", {0, -0.5f, 0}, {40, 1, 40}, false);
  std::vector<SceneObject*> crates, others;
  for (int i = 0; i < 24; ++i) {
    const float x = 0.45f * static_cast<float>(i % 4), z = 0.45f * static_cast<float>(i / 4 % 3);
    SceneObject* crate = MakeBox(scene, "Crate", {x, 0.3f + 0.55f * static_cast<float>(i / 12) + 0.05f * static_cast<float>(i % 5), z},
                                 {0.5f, 0.5f, 0.5f}, false, a);
    crate->GetTransform().SetRotation(glm::angleAxis(0.2f * static_cast<float>(i), glm::normalize(Vec3(1, 2, 3))));
    crate->AddComponent<Rigidbody>();
    crates.push_back(crate);
    if (bystanders) others.push_back(MakeBox(scene, "Bystander", {x, 1, z}, {0.3f, 0.3f, 0.3f}, false, b));
  }
  for (int step = 0; step < 150; ++step) {
    for (size_t k = 0; k < others.size(); ++k) {
      const float t = 0.37f * static_cast<float>(step) + static_cast<float>(k);
      others[k]->GetTransform().SetPosition({2 * std::sin(t), 0.5f + std::cos(1.3f * t), 2 * std::cos(0.7f * t)});
    }
    scene.RunFrame(1.0f / 60);
  }
  std::vector<Vec3> out;
  for (SceneObject* c : crates) out.push_back(c->GetTransform().Position());
  return out;
}

TEST(ContactOrder, BodiesMoveTheSameWhateverOrderTheBroadphaseFindsTheirPairsIn) {
  const std::vector<Vec3> alone = PileAfterFall(false);
  const std::vector<Vec3> among = PileAfterFall(true);
  float spread = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(alone[i], among[i]) << "crate " << i;
    spread = std::max(spread, std::abs(alone[i].x - 0.45f * static_cast<float>(i % 4)));
  }
  EXPECT_GT(spread, 0.05f);  // the crates pushed each other about
}
