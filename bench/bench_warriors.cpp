// The warrior stress level: 40 stage-3 houses of one side on a ring, three ways each across the ring,
// producing until the benchmark's argument of warriors walk at once (500 to 16,000: the cost per
// warrior should hold); then whole headless frames (physics, ticks, late ticks, destruction) are
// measured, and separately the spawning of one warrior. warrior_frame is the time per warrior and frame.
// Under callgrind, --toggle-collect='*MeasuredFrames*' counts the measured frames only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/House.h"
#include "game/config/LevelLimits.h"
#include "game/ways/DefaultWarrior.h"

namespace {

constexpr int kHouses = 40;
constexpr float kRing = 70;
constexpr size_t kMostWarriors = 20000;
constexpr size_t kObjectsPerWarrior = 16;  // the most a warrior template may hold within the game's budgets

struct StressLevel {
  std::unique_ptr<harness::World> world;
  std::vector<harness::BuildingId> houses;
  engine::Transform* levelTF = nullptr;

  StressLevel() {
    // Past the game's warrior budget on purpose: the cost per warrior is measured up to 16,000. The
    // windows stay out: the frames measured hold the level and nothing of the interface.
    harness::WorldBuilder builder({.windows = false,
                                   .budgets = {{game::SceneBudgets::kWarriors, kMostWarriors},
                                               {game::SceneBudgets::kWarriorObjects, kMostWarriors * kObjectsPerWarrior}}});
    const harness::SideId side = builder.AddSide(harness::Driver::Idle, harness::Side(1, 2));
    for (int i = 0; i < kHouses; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kHouses;
      game::HouseData h = harness::House(engine::Vec3(kRing * std::cos(a), 0, kRing * std::sin(a)), 30, 50, 1 + i % 3);
      h.WS = 1.0f;
      houses.push_back(builder.AddHouse(side, h));
    }
    for (int i = 0; i < kHouses; ++i)
      for (int k : {13, 20, 27}) builder.AddWay(houses[static_cast<size_t>(i)], houses[static_cast<size_t>((i + k) % kHouses)]);
    world = builder.Build();
    if (world) levelTF = world->levelTF;
  }
  bool Ready() const { return world != nullptr; }
  engine::Scene& Scene() { return world->Scene(); }
  game::House& House(int i) {
    return static_cast<game::House&>(*world->BuildingOf(houses[static_cast<size_t>(i)]));
  }
  size_t Warriors() { return Scene().FindComponents<game::DefaultWarrior>().size(); }
  // Warriors are made beside their houses, so the level's own children hold them all: the same count
  // as Warriors() without walking every warrior's art.
  size_t WarriorsOnTheLevel() {
    const engine::SceneObject& level = levelTF->GetSceneObject();
    size_t n = 0;
    for (size_t i = 0, count = level.ChildCount(); i < count; ++i) {
      const engine::SceneObject& child = level.ChildObject(i);
      n += child.ActiveInHierarchy() && child.GetComponent<game::DefaultWarrior>();
    }
    return n;
  }
  // Runs until the target number walks, then stops production so that the count holds.
  void FillTo(size_t count) {
    for (int frame = 0; frame < 60 * 600 && WarriorsOnTheLevel() < count; ++frame) Scene().RunFrame(1.0f / 60);
    for (int i = 0; i < kHouses; ++i)
      for (int k : {13, 20, 27}) House(i).RemoveWay(House((i + k) % kHouses));
  }
};

[[gnu::noinline]] void MeasuredFrames(engine::Scene& scene) { scene.RunFrame(1.0f / 60); }

void BM_FrameWithWarriors(benchmark::State& state) {
  StressLevel level;
  if (!level.Ready()) return state.SkipWithError("the level was not built");
  level.FillTo(static_cast<size_t>(state.range(0)));
  const size_t before = level.Warriors();
  if (before != level.WarriorsOnTheLevel()) state.SkipWithError("warriors outside the level's own children");
  if (before < static_cast<size_t>(state.range(0)) * 9 / 10) state.SkipWithError("the level did not fill");
  for (auto _ : state) MeasuredFrames(level.Scene());
  const size_t after = level.Warriors();
  state.counters["warriors_start"] = static_cast<double>(before);
  state.counters["warriors_end"] = static_cast<double>(after);
  state.counters["warrior_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(before + after) / 2,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithWarriors)->Arg(500)->Arg(2000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SpawnOneWarrior(benchmark::State& state) {
  StressLevel level;
  if (!level.Ready()) return state.SkipWithError("the level was not built");
  game::House& home = level.House(0);
  game::House& target = level.House(20);
  const auto& tpl = home.GetWarriorSkinData()->warriorSkinTemplate;
  engine::InstantiateParams params;
  params.parent = level.levelTF;
  params.position = home.SpawnPos();
  std::vector<engine::SceneObject*> made;
  made.reserve(512);
  for (auto _ : state) {
    engine::SceneObject* object = tpl->Instantiate(level.Scene(), params);
    object->GetComponent<game::DefaultWarrior>()->Init(*home.GetWarriorParamsConfig(), home.WarriorMat(), home,
                                                       target.SpawnPos());
    made.push_back(object);
    if (made.size() == 512) {
      state.PauseTiming();
      for (auto* o : made) level.Scene().Destroy(o);
      level.Scene().FlushDestroyed();
      made.clear();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_SpawnOneWarrior)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
