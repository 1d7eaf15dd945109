/*
 * Checks the tweens that TweenRunner advances as the scene runs its frames. A test starts a tween
 * on a transform, rectangle or plain float, steps time with RunFrame and compares the value with
 * the easing curve. Starting a tween changes nothing by itself; values move and callbacks fire
 * while frames run, so the order of starting, stopping and stepping matters in each test.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/RectTransform.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// The order of the members matters: each later one is initialised from an earlier one, beginning
// with the scene. tweens and t are references into that scene and are valid only as long as it
// lives.
struct TweenFixture {
  engine::Scene scene;
  engine::TweenRunner& tweens = scene.AddSystem<engine::TweenRunner>(scene);
  engine::SceneObject* object = scene.CreateObject("T");
  engine::Transform& t = object->GetTransform();
};

// OutQuad is 1 - (1 - t)^2, so 0.25 gives 1 - 0.5625 = 0.4375. InOutQuad is 2t^2 in the first half
// and mirrored in the second: 0.125 at 0.25 and 0.875 at 0.75. The last case shows that the input
// is clamped, since the bare formula would give 0 at 2.
TEST(Tween, EasingCurvesAtKnownFractions) {
  struct Case {
    engine::Ease ease;
    float at, expected;
  };
  const Case cases[] = {
      {engine::Ease::Linear, 0.25f, 0.25f},   {engine::Ease::OutQuad, 0.25f, 0.4375f},
      {engine::Ease::OutQuad, 0.5f, 0.75f},   {engine::Ease::OutQuad, 1, 1},
      {engine::Ease::InQuad, 0.5f, 0.25f},    {engine::Ease::InOutQuad, 0.25f, 0.125f},
      {engine::Ease::InOutQuad, 0.75f, 0.875f}, {engine::Ease::OutQuad, 2, 1},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(engine::Evaluate(c.ease, c.at), c.expected) << int(c.ease) << " " << c.at;
  EXPECT_EQ(engine::kDefaultEase, engine::Ease::OutQuad);
}

TEST(Tween, PositionFollowsTheDefaultEaseAndCompletesOnce) {
  TweenFixture f;
  f.t.SetPosition(Vec3(0, 10, 0));
  int done = 0;
  f.tweens.Move(f.t, Vec3(100, 10, -40), 1.0f, {.onComplete = [&] { ++done; }});
  // The OutQuad values after each quarter of the duration, for example 1 - 0.25^2 = 0.9375 after
  // three.
  const float expected[] = {0.4375f, 0.75f, 0.9375f, 1.0f};
  for (float k : expected) {
    f.scene.RunFrame(0.25f);
    EXPECT_NEAR(f.t.Position().x, 100 * k, 1e-4f);
    EXPECT_NEAR(f.t.Position().z, -40 * k, 1e-4f);
    EXPECT_FLOAT_EQ(f.t.Position().y, 10);
  }
  EXPECT_EQ(done, 1);
  // One frame more, to show that a finished tween is gone and doesn't call back again.
  f.scene.RunFrame(0.25f);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(f.tweens.RunningCount(), 0u);
}

TEST(Tween, LocalMoveAndScaleUnderAMovedParent) {
  TweenFixture f;
  auto* child = f.scene.CreateObject("C", &f.t);
  f.t.SetPosition(Vec3(50, 0, 0));
  f.tweens.LocalMove(child->GetTransform(), Vec3(10, 0, 0), 0.5f, {.ease = engine::Ease::Linear});
  f.tweens.Scale(child->GetTransform(), Vec3(3, 3, 3), 0.5f, {.ease = engine::Ease::Linear});
  f.scene.RunFrame(0.25f);
  EXPECT_FLOAT_EQ(child->GetTransform().LocalPosition().x, 5);
  // The tween works in the parent's space: half of 10, added to the parent's 50.
  EXPECT_FLOAT_EQ(child->GetTransform().Position().x, 55);
  EXPECT_FLOAT_EQ(child->GetTransform().LocalScale().y, 2);
  f.scene.RunFrame(0.25f);
  EXPECT_FLOAT_EQ(child->GetTransform().LocalScale().z, 3);
}

TEST(Tween, StopAllLeavesValuesWhereTheyStandWithoutCallback) {
  TweenFixture f;
  auto* rect = f.object->AddComponent<engine::RectTransform>();
  rect->SetSizeDelta(Vec2(0, 20));
  bool completed = false;
  f.tweens.SizeDelta(*rect, Vec2(400, 20), 1.0f, {.onComplete = [&] { completed = true; }});
  f.tweens.Scale(f.t, Vec3(2, 2, 2), 1.0f, {.onComplete = [&] { completed = true; }});
  f.scene.RunFrame(0.5f);
  // OutQuad has covered 0.75 of the way at half time: 0.75 * 400 = 300 here, and 1 + 0.75 = 1.75
  // for the scale.
  EXPECT_FLOAT_EQ(rect->SizeDelta().x, 300);
  // The widget's rectangle and its transform are one target.
  EXPECT_EQ(f.tweens.StopAll(*rect), 2);
  for (int i = 0; i < 3; ++i) f.scene.RunFrame(0.5f);
  EXPECT_FLOAT_EQ(rect->SizeDelta().x, 300);
  EXPECT_FLOAT_EQ(f.t.LocalScale().x, 1.75f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(f.tweens.StopAll(*rect), 0);

  // A new tween from where the old one stopped.
  f.tweens.SizeDelta(*rect, Vec2(100, 20), 1.0f, {.ease = engine::Ease::Linear});
  f.scene.RunFrame(0.5f);
  // Half way from 300 to 100. A tween that still started from the original 0 would be at 50.
  EXPECT_FLOAT_EQ(rect->SizeDelta().x, 200);
}

TEST(Tween, DestroyedTargetStopsSilently) {
  TweenFixture f;
  bool completed = false;
  float seen = 0;
  auto* other = f.scene.CreateObject("O");
  f.tweens.Move(f.t, Vec3(10, 0, 0), 1.0f, {.onComplete = [&] { completed = true; }});
  // Tied to another object, this tween must run on while the one on the destroyed object ends
  // without its callback.
  f.tweens.Float(*other, [] { return 0.0f; }, [&](float v) { seen = v; }, 8, 1.0f, {.ease = engine::Ease::Linear});
  f.scene.Destroy(f.object);
  f.scene.RunFrame(0.25f);  // destruction is carried out at the end of this frame
  // Much longer than what is left of the tween, so the value must stop at 8 and not overshoot.
  f.scene.RunFrame(2.0f);
  EXPECT_FALSE(completed);
  EXPECT_FLOAT_EQ(seen, 8);
  EXPECT_EQ(f.tweens.RunningCount(), 0u);
}

TEST(Tween, CompletionCanChainAndRestartingAPopEndsAtRest) {
  // The label pop: up to 1.3 over 0.25 s, then back to 1; a second pop mid-way replaces the first.
  TweenFixture f;
  auto pop = [&] {
    // Stops the running phase first, be it growing or shrinking. Otherwise two tweens would write
    // the same scale, and the old one's completion would start yet another.
    f.tweens.StopAll(f.t);
    f.tweens.Scale(f.t, Vec3(1.3f), 0.25f, {.onComplete = [&] { f.tweens.Scale(f.t, Vec3(1), 0.25f); }});
  };
  const float dt = 0.05f;
  pop();
  // 0.15 s of 0.25 s, so the second pop arrives while the first is still growing.
  for (int i = 0; i < 3; ++i) f.scene.RunFrame(dt);
  pop();
  // One second, ample for the two phases of 0.25 s each.
  for (int i = 0; i < 20; ++i) f.scene.RunFrame(dt);
  EXPECT_NEAR(f.t.LocalScale().x, 1, 1e-5f);
  EXPECT_EQ(f.tweens.RunningCount(), 0u);

  // A chained tween takes its first step in the frame after the completion.
  f.tweens.Scale(f.t, Vec3(2), 0.1f, {.ease = engine::Ease::Linear, .onComplete = [&] {
                   f.tweens.Scale(f.t, Vec3(4), 0.1f, {.ease = engine::Ease::Linear});
                 }});
  f.scene.RunFrame(0.1f);
  // Exactly 2: the tween chained in this frame hasn't moved the scale yet. Half its duration later
  // it is half way from 2 to 4.
  EXPECT_FLOAT_EQ(f.t.LocalScale().x, 2);
  f.scene.RunFrame(0.05f);
  EXPECT_FLOAT_EQ(f.t.LocalScale().x, 3);
}

TEST(Tween, ZeroDurationReachesTheEndAtTheFirstStep) {
  TweenFixture f;
  int done = 0;
  // Even with no duration the tween is only queued here: the position stays at 0 and the id counts
  // as running until the next frame, which sets the end value and calls back once.
  const auto id = f.tweens.LocalMove(f.t, Vec3(7, 0, 0), 0, {.onComplete = [&] { ++done; }});
  EXPECT_TRUE(f.tweens.IsRunning(id));
  EXPECT_FLOAT_EQ(f.t.LocalPosition().x, 0);
  f.scene.RunFrame(1 / 60.f);
  EXPECT_FLOAT_EQ(f.t.LocalPosition().x, 7);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(f.tweens.IsRunning(id));
}

}  // namespace
