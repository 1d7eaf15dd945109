// Per-frame cost of the user interface: layout and pointer hit testing over a canvas with building
// labels, and stepping tweens.
#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"

namespace {

engine::RectTransform* Widget(engine::Scene& scene, engine::Transform* parent, engine::Vec2 pos, engine::Vec2 size,
                              bool image) {
  auto* o = scene.CreateObject("W", parent);
  auto* r = o->AddComponent<engine::RectTransform>();
  r->SetSizeDelta(size);
  r->SetAnchoredPosition(pos);
  if (image) o->AddComponent<engine::Image>();
  return r;
}

engine::SceneObject* BuildLabels(engine::Scene& scene, int labels) {
  auto* canvasObject = scene.CreateObject("Canvas");
  canvasObject->AddComponent<engine::Canvas>();
  for (int i = 0; i < labels; ++i) {
    auto* label = Widget(scene, &canvasObject->GetTransform(), {float(i % 8) * 60 - 240, float(i / 8) * 80 - 400}, {120, 60}, false);
    Widget(scene, &label->GetTransform(), {0, 20}, {80, 30}, true)->GetSceneObject().AddComponent<engine::Text>();
    Widget(scene, &label->GetTransform(), {-50, 0}, {30, 30}, true);
    auto* dots = Widget(scene, &label->GetTransform(), {0, -20}, {80, 10}, false);
    for (int d = 0; d < 4; ++d) Widget(scene, &dots->GetTransform(), {float(d) * 20 - 30, 0}, {10, 10}, true);
  }
  return canvasObject;
}

// Layout alone, as the renderer runs it before drawing.
void BM_UiLayout(benchmark::State& state) {
  engine::HeadlessPlatform platform("", 1080, 2400);
  engine::Scene scene(&platform);
  auto& input = scene.AddSystem<engine::UiInput>(scene);
  BuildLabels(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) input.LayoutAll();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiLayout)->Arg(50);

// labels building labels (caption, icon, four dots each) under one canvas.
void BM_UiLayoutAndRaycast(benchmark::State& state) {
  engine::HeadlessPlatform platform("", 1080, 2400);
  engine::Scene scene(&platform);
  auto& input = scene.AddSystem<engine::UiInput>(scene);
  BuildLabels(scene, static_cast<int>(state.range(0)));
  float x = 0;
  for (auto _ : state) {
    platform.SetPointer(true, {x, 1200});
    x = x > 1080 ? 0 : x + 7;
    platform.BeginFrame();
    input.OnFrame(engine::FramePhase::Input);
    benchmark::DoNotOptimize(input.IsPointerOverUi());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiLayoutAndRaycast)->Arg(50)->Arg(200);

void BM_TweenStep(benchmark::State& state) {
  engine::Scene scene;
  auto& tweens = scene.AddSystem<engine::TweenRunner>(scene);
  std::vector<engine::Transform*> targets;
  for (int i = 0; i < state.range(0); ++i) targets.push_back(&scene.CreateObject("T")->GetTransform());
  for (auto _ : state) {
    if (tweens.RunningCount() == 0)
      for (auto* t : targets) tweens.Scale(*t, engine::Vec3(1.3f), 1000.0f);
    tweens.Step(1 / 60.f);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenStep)->Arg(200);

// Labels ask for the main camera each time they move: the lookup over a scene of N labels' objects,
// by search (no directory) and through the camera directory the runtime installs.
void BM_MainCameraLookup(benchmark::State& state) {
  engine::HeadlessPlatform platform("", 1080, 2400);
  engine::Scene scene(&platform);
  if (state.range(1)) scene.AddSystem<engine::CameraDirectory>();
  BuildLabels(scene, static_cast<int>(state.range(0)));
  scene.CreateObject("Main")->AddComponent<engine::Camera>()->isMain = true;
  for (auto _ : state) benchmark::DoNotOptimize(engine::Camera::Main(scene));
}
BENCHMARK(BM_MainCameraLookup)->Args({200, 0})->Args({200, 1})->Args({10000, 0})->Args({10000, 1});

}  // namespace
