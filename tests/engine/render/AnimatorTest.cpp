#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Animator.h"

namespace {

using namespace engine;

// Animators whose clips share some of cycle, bob, swing and clip time, all posed in one pass: each art
// must stand as its own clip alone puts it (the pass works each point of a step out once for all).
TEST(Animator, AnimatorsPosedTogetherStandAsTheirOwnClipsPutThem) {
  struct Case {
    float cycle, bob, swing;
    int startFrame;
  } cases[] = {
      {0.4f, 0.08f, 8, 0}, {0.4f, 0.08f, 8, 0},  {0.8f, 0.08f, 8, 0},
      {0.4f, 0.2f, 8, 0},  {0.4f, 0.08f, 20, 0}, {0.4f, 0.08f, 8, 1},
  };
  Scene scene;
  scene.SetDrawn(true);
  struct Made {
    Animator* animator;
    Transform* art;
  };
  std::vector<Made> made;
  for (const Case& c : cases) {
    SceneObject* root = scene.CreateObject("Warrior");
    Transform& art = scene.CreateObject("Art", &root->GetTransform())->GetTransform();
    auto* animator = root->AddComponent<Animator>();
    animator->target = &art;
    animator->walkCycle = c.cycle;
    animator->walkBobHeight = c.bob;
    animator->walkSwingDegrees = c.swing;
    made.push_back({animator, &art});
  }
  constexpr float kFrame = 1.0f / 60;
  for (int frame = 0; frame < 40; ++frame) {
    for (size_t i = 0; i < made.size(); ++i)
      if (cases[i].startFrame == frame) made[i].animator->SetBool("Animate", true);
    scene.RunFrame(kFrame);
    for (size_t i = 0; i < made.size(); ++i) {
      const Case& c = cases[i];
      const double walked = static_cast<double>(frame + 1 - c.startFrame) * kFrame;
      const float clip = made[i].animator->ClipTime();
      ASSERT_NEAR(clip, std::fmod(walked, static_cast<double>(c.cycle)), 1e-4) << "animator " << i << ", frame " << frame;
      const float s = std::sin(6.28318531f * clip / c.cycle);
      EXPECT_FLOAT_EQ(made[i].art->LocalPosition().y, c.bob * std::fabs(s)) << "animator " << i << ", frame " << frame;
      const Quat expected = EulerToQuat(Vec3(0, 0, c.swing * s));
      EXPECT_FLOAT_EQ(made[i].art->LocalRotation().z, expected.z) << "animator " << i << ", frame " << frame;
    }
  }
}

// A death set during a frame starts in that frame, drawn or not, and runs on the scene's clock.
TEST(Animator, DeathStartsInTheFrameItIsSetAndHoldsItsLastPose) {
  Scene scene;
  SceneObject* root = scene.CreateObject("Warrior");
  Transform& art = scene.CreateObject("Art", &root->GetTransform())->GetTransform();
  auto* animator = root->AddComponent<Animator>();
  animator->target = &art;
  animator->deathDuration = 0.5f;
  animator->SetBool("Animate", true);
  scene.RunFrame(0.1f);
  animator->SetTrigger("Death");
  EXPECT_TRUE(animator->IsTriggerSet("Death"));
  EXPECT_FALSE(animator->IsDead());
  scene.RunFrame(0.1f);  // headless: consumed all the same
  EXPECT_TRUE(animator->IsDead());
  EXPECT_FALSE(animator->IsTriggerSet("Death"));
  EXPECT_NEAR(animator->ClipTime(), 0.1f, 1e-6);
  scene.SetDrawn(true);
  scene.RunFrame(0.1f);
  EXPECT_NEAR(art.LocalEulerAngles().x, 90.0f * 0.4f, 0.01f);
  for (int i = 0; i < 5; ++i) scene.RunFrame(0.1f);
  EXPECT_NEAR(animator->ClipTime(), 0.5f, 1e-6);
  EXPECT_NEAR(art.LocalEulerAngles().x, 90.0f, 0.01f);
  const uint32_t held = art.Version();
  scene.RunFrame(0.1f);
  EXPECT_EQ(art.Version(), held);  // the last pose is not set again
  animator->SetTrigger("Death");  // the dead do not die again: the trigger stays
  scene.RunFrame(0.1f);
  EXPECT_TRUE(animator->IsTriggerSet("Death"));
}

}  // namespace
