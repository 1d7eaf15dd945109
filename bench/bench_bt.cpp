// Eight behaviour trees of the computer players' shape ticking in one frame: wait a variable's
// seconds once, then for ever a custom condition, a custom action and a random wait.
#include <benchmark/benchmark.h>

#include "engine/assets/JsonFields.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Scene.h"

namespace {

struct Decide : engine::ConditionalTask {
  int calls = 0;
  engine::TaskStatus OnUpdate() override { return ++calls % 4 ? engine::TaskStatus::Success : engine::TaskStatus::Failure; }
};
struct Act : engine::ActionTask {
  int calls = 0;
  engine::TaskStatus OnUpdate() override {
    ++calls;
    return engine::TaskStatus::Success;
  }
};

constexpr const char* kTree = R"({
  "variables": [{"name": "AttackDelay", "type": "Float"}, {"name": "MinRD", "type": "Float"},
                {"name": "MaxRD", "type": "Float"}],
  "root": {"type": "Sequence", "children": [
    {"type": "Wait", "seconds": {"var": "AttackDelay"}},
    {"type": "Repeat", "forever": true, "child": {"type": "Sequence", "children": [
      {"type": "Decide"}, {"type": "Act"},
      {"type": "RandomWait", "min": {"var": "MinRD"}, "max": {"var": "MaxRD"}}]}}]}})";

// minWait and maxWait in milliseconds; zero runs the whole cycle every frame (the worst case).
void BM_EightTrees(benchmark::State& state) {
  engine::TaskRegistry tasks;
  tasks.Register<Decide>("Decide");
  tasks.Register<Act>("Act");
  engine::VariableTypeRegistry types;
  auto asset = engine::BehaviorTreeAsset::Parse(kTree, "bench/tree", tasks, types);
  engine::Scene scene;
  scene.GetRandom().Seed(1);
  for (int i = 0; i < 8; ++i) {
    auto* tree = scene.CreateObject("AI" + std::to_string(i))->AddComponent<engine::BehaviorTree>();
    tree->SetTree(asset);
    tree->SetVariable("AttackDelay", 0.1f * static_cast<float>(i));
    tree->SetVariable("MinRD", static_cast<float>(state.range(0)) / 1000);
    tree->SetVariable("MaxRD", static_cast<float>(state.range(1)) / 1000);
  }
  for (int i = 0; i < 120; ++i) scene.RunFrame(1 / 60.f);  // past the first waits
  for (auto _ : state) scene.RunFrame(1 / 60.f);
}
BENCHMARK(BM_EightTrees)->Args({500, 1500})->Args({0, 0})->Unit(benchmark::kMicrosecond);

// The frame without trees, to tell the trees' share from the frame loop's.
void BM_EmptyFrame(benchmark::State& state) {
  engine::Scene scene;
  for (int i = 0; i < 8; ++i) scene.CreateObject("AI" + std::to_string(i));
  for (auto _ : state) scene.RunFrame(1 / 60.f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
