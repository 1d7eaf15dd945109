/*
 * Checks how a warrior's skin model turns its listed colliders into kinematic triggers for walking
 * and into solid, pushed bodies on death, and how the animator poses its target for both. Each
 * test parses an inline JSON template into a harness world of its own, so no state passes between
 * tests. The skin tests set the collider layer, then add the bodies, then call Die, which works on
 * what the first two left. The animator tests step the scene by chosen frame lengths and compare
 * the target's pose with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/ways/WarriorSkinModel.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

// A model with two body colliders: "A" already carries a dynamic body and starts disabled, "B" has none.
constexpr const char* kModel = R"({"name":"Model","components":[
  {"type":"WarriorSkinModel","artRenderer":["Art"],"animator":".","collisionWithGroundCol":["A","B"]},
  {"type":"Animator","target":"Art","deathDuration":0.5,"deathDegrees":90}],
 "children":[
  {"name":"A","components":[{"type":"Rigidbody","isKinematic":false,"useGravity":true},{"type":"BoxCollider","isTrigger":false}]},
  {"name":"B","position":[3,0,0],"components":[{"type":"SphereCollider","isTrigger":false}]},
  {"name":"Art","components":[{"type":"MeshRenderer"}]}]})";

// The model stands at (0, 5, 0), so B, offset by (3, 0, 0), starts at (3, 5, 0). The scene holds
// the instance; the raw pointer is good only while the world lives.
struct ModelWorld {
  harness::World w;
  game::WarriorSkinModel* model = nullptr;
  ModelWorld() {
    auto tpl = engine::ParseTemplate(engine::Json::parse(kModel), "test/Model", w.App().GetStore());
    EXPECT_TRUE(tpl);
    engine::InstantiateParams p;
    p.position = engine::Vec3(0, 5, 0);
    model = tpl->Instantiate(w.Scene(), p)->GetComponent<game::WarriorSkinModel>();
  }
  // Indices follow the template's collisionWithGroundCol list: 0 is A, 1 is B.
  engine::Collider& Col(size_t i) { return *model->CollisionWithGroundCol().at(i).Get(); }
  // Looked up afresh on each call and null while the object has no body, so the same call serves
  // before and after AddRigidbody.
  engine::Rigidbody* Body(size_t i) { return Col(i).GetSceneObject().GetComponent<engine::Rigidbody>(); }
  // The name must be a layer in the physics settings, as the result is dereferenced directly.
  int Layer(const char* name) { return *w.Physics().Settings().layers.NameToLayer(name); }
};

TEST(WarriorSkinModel, AddRigidbodyReusesOrAddsKinematicBodies) {
  ModelWorld m;
  engine::Rigidbody* existing = m.Body(0);
  ASSERT_TRUE(existing);
  EXPECT_FALSE(m.Body(1));
  m.model->SetColliderLayer("Warrior", true);
  m.model->AddRigidbody();
  EXPECT_EQ(m.Body(0), existing);
  std::vector<engine::Rigidbody*> bodies;
  m.Col(0).GetSceneObject().GetComponents(bodies);
  // The same pointer alone would not rule out a second body added beside the first; the count
  // does.
  EXPECT_EQ(bodies.size(), 1u);
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_TRUE(m.Body(i));
    // A's body came from the template dynamic and with gravity, so for index 0 this proves that a
    // reused body is set up again, not just kept.
    EXPECT_TRUE(m.Body(i)->IsKinematic());
    EXPECT_FALSE(m.Body(i)->UseGravity());
    EXPECT_EQ(m.Body(i)->GetCollisionDetectionMode(), engine::CollisionDetectionMode::ContinuousSpeculative);
    EXPECT_TRUE(m.Col(i).IsTrigger());
    EXPECT_EQ(m.Col(i).GetSceneObject().Layer(), m.Layer("Warrior"));
  }
  // Kinematic bodies stay where they are put.
  for (int i = 0; i < 30; ++i) m.w.Scene().RunFrame(1.0f / 60);
  EXPECT_EQ(m.Col(1).GetTransform().Position(), engine::Vec3(3, 5, 0));
}

TEST(WarriorSkinModel, DieMakesSolidFallingPushedBodies) {
  ModelWorld m;
  m.model->SetColliderLayer("Warrior", true);
  m.model->AddRigidbody();
  // Disabled by hand so that the Enabled check below shows Die switching the colliders back on.
  m.Col(0).SetEnabled(false);
  // The push runs against the second argument: (0, 0, 1) sends the bodies towards negative z.
  m.model->Die(engine::Vec3(0, 5, 0), engine::Vec3(0, 0, 1));
  // No frame has run since Die, so the animator has not used up the trigger yet.
  EXPECT_TRUE(m.model->GetAnimator()->IsTriggerSet("Death"));
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(m.Col(i).Enabled());
    EXPECT_FALSE(m.Col(i).IsTrigger());
    EXPECT_EQ(m.Col(i).GetSceneObject().Layer(), m.Layer("JellyCenter"));
    EXPECT_FALSE(m.Body(i)->IsKinematic());
    EXPECT_TRUE(m.Body(i)->UseGravity());
  }
  // Physics is stepped directly so that exactly one step of known length acts on the bodies.
  m.w.Physics().Step(0.02f);
  // Force (0, 0, -100) on a body of mass 1 for one step of 0.02 s: 2 units per second backwards, and falling.
  const engine::Vec3 v = m.Body(0)->Velocity();
  EXPECT_NEAR(v.z, -2.0f, 0.05f);
  EXPECT_LT(v.y, 0.0f);
  m.w.Scene().RunFrame(1.0f / 60);
  // One short frame is enough although the death clip lasts 0.5 s: dead counts from the trigger
  // being taken, not from the end of the fall.
  EXPECT_TRUE(m.model->GetAnimator()->IsDead());
}

TEST(WarriorSkinModel, NoAnimatorAndEmptyListsDoNothing) {
  harness::World w;
  auto tpl = engine::ParseTemplate(engine::Json::parse(R"({"name":"Bare","components":[{"type":"WarriorSkinModel"}]})"),
                                     "test/Bare", w.App().GetStore());
  auto* model = tpl->Instantiate(w.Scene())->GetComponent<game::WarriorSkinModel>();
  model->SetMaterial(nullptr);
  model->SetColliderLayer("Warrior", true);
  model->AddRigidbody();
  model->ActivateAnimation(true);
  model->Die({0, 0, 0}, {1, 0, 0});
  // Bodies go only to listed colliders, so with an empty list nothing may be added to the model's
  // own object.
  EXPECT_EQ(model->GetSceneObject().Components().size(), 2u);  // transform and model only
}

TEST(Animator, WalkBobsWhileSetAndDeathTipsOverOnce) {
  harness::World w;
  auto tpl = engine::ParseTemplate(engine::Json::parse(R"({"name":"A","components":[
    {"type":"Animator","target":"Art","walkCycle":0.4,"walkBobHeight":0.1,"deathDuration":0.5,"deathDegrees":90}],
    "children":[{"name":"Art","position":[0,1,0]}]})"), "test/Animator", w.App().GetStore());
  auto* root = tpl->Instantiate(w.Scene());
  auto* animator = root->GetComponent<engine::Animator>();
  engine::Transform& art = *root->GetTransform().Find("Art");
  w.Scene().SetDrawn(true);  // as under a renderer
  w.Scene().RunFrame(0.1f);
  EXPECT_EQ(art.LocalPosition(), engine::Vec3(0, 1, 0));  // idle: the rest pose
  animator->SetBool("Animate", true);
  w.Scene().RunFrame(0.1f);  // a quarter step: top of the bob
  // 0.1 s of the 0.4 s cycle is a quarter, and rest height 1 plus bob 0.1 gives 1.1. The idle
  // frame before must not count towards the clip.
  EXPECT_NEAR(art.LocalPosition().y, 1.1f, 1e-4);
  animator->SetBool("Animate", false);
  w.Scene().RunFrame(0.1f);
  EXPECT_EQ(art.LocalPosition(), engine::Vec3(0, 1, 0));
  animator->SetTrigger("Death");
  // Ten frames make 1 s, twice the death duration, so the tip must stop at 90 degrees and not run
  // on.
  for (int i = 0; i < 10; ++i) w.Scene().RunFrame(0.1f);
  EXPECT_TRUE(animator->IsDead());
  EXPECT_FALSE(animator->IsTriggerSet("Death"));
  EXPECT_NEAR(art.LocalEulerAngles().x, 90.0f, 0.5f);
  animator->SetBool("Animate", true);  // the dead do not walk
  w.Scene().RunFrame(0.1f);
  EXPECT_NEAR(art.LocalPosition().y, 1.0f, 1e-5);
}

TEST(Animator, HeadlessClipsAdvanceWithinOneStepAndPoseOnceDrawn) {
  harness::World w;
  auto tpl = engine::ParseTemplate(engine::Json::parse(R"({"name":"A","components":[
    {"type":"Animator","target":"Art","walkCycle":0.4,"walkBobHeight":0.1}],
    "children":[{"name":"Art","position":[0,1,0]}]})"), "test/Animator", w.App().GetStore());
  auto* root = tpl->Instantiate(w.Scene());
  auto* animator = root->GetComponent<engine::Animator>();
  engine::Transform& art = *root->GetTransform().Find("Art");
  animator->SetBool("Animate", true);
  // The version stands in for a count of writes: if it is unchanged, nothing has moved the art.
  const uint32_t restVersion = art.Version();
  // An hour of walking: the art is never touched, and the clip stays inside one step.
  for (int i = 0; i < 3600; ++i) w.Scene().RunFrame(1.0f);
  EXPECT_EQ(art.Version(), restVersion);
  EXPECT_GE(animator->ClipTime(), 0.0f);
  EXPECT_LT(animator->ClipTime(), 0.4f);
  // 3,600 s is 9,000 whole steps; a tenth of a second more is a quarter step, the top of the bob.
  w.Scene().SetDrawn(true);
  w.Scene().RunFrame(0.1f);
  // Reaching the top at once shows that the clip time went on while undrawn and only the posing
  // was skipped. The tolerance is wider than in the test above, leaving room for rounding over
  // thousands of wraps.
  EXPECT_NEAR(art.LocalPosition().y, 1.1f, 1e-3);
}

}  // namespace
