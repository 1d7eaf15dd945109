// The computer players' cost: all trees of a level ticking in one frame, and one target search
// (ray casts included) over a dense level.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/harness/WorldBuilder.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/AIPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/players/SharedVariables.h"

namespace {

// Houses on a grid (spacing 5) with seeded levels: sides[i] tells which side owns cell i
// (-1 neutral, -2 human, k >= 0 the k-th computer player), in a level without windows (the figures
// hold the level alone), collected and settled as between generation and the start button.
struct GridLevel {
  std::unique_ptr<harness::World> world;
  std::vector<game::AIPlayerController*> ais;

  // levels: the level of each cell; empty gives seeded levels from 0 to 30.
  GridLevel(int columns, const std::vector<int>& sides, int computers, float minRD, float maxRD,
            const std::vector<int>& levels = {}) {
    harness::WorldBuilder builder({.windows = false});
    const harness::SideId human = builder.AddSide(harness::Driver::Human, harness::Side(0, 0));
    std::vector<harness::SideId> computer;
    for (int k = 0; k < computers; ++k) {
      game::AIData d;
      d.PT = 1;
      d.PC = k % 4;
      d.AD = 0;
      d.MinRD = minRD;
      d.MaxRD = maxRD;
      computer.push_back(builder.AddSide(harness::Driver::Computer, d));
    }
    const harness::SideId neutral = builder.AddSide(harness::Driver::Idle, harness::Side(2, 4));
    engine::Random random(7);
    for (size_t i = 0; i < sides.size(); ++i) {
      const float x = static_cast<float>(static_cast<int>(i) % columns) * 5.0f;
      const float z = static_cast<float>(static_cast<int>(i) / columns) * 5.0f;
      const int seeded = random.Range(0, 31);
      const game::HouseData h = harness::House(engine::Vec3(x, 0, z), levels.empty() ? seeded : levels[i], 50);
      builder.AddHouse(sides[i] == -1 ? neutral : sides[i] == -2 ? human : computer[static_cast<size_t>(sides[i])], h);
    }
    world = builder.Build();
    if (!world) return;
    for (const harness::SideId& k : computer) ais.push_back(dynamic_cast<game::AIPlayerController*>(world->SideOf(k)));
  }
  bool Ready() const { return world != nullptr; }
  void Start() {
    world->Scene().RunFrame(1.0f / 60);
    world->Physics().SyncTransforms();
    // Without windows there is no level window for the start to open: said once, not measured.
    engine::Log::SetSink([](std::string_view) {});
    world->level->StartPlay();
    engine::Log::SetSink(nullptr);
  }
};

// 8 computer players with 2 houses each, 10 human and 14 neutral houses: 40 buildings. The shipped
// tree; arg 0 uses waits of 1 to 2 s (a frame mostly finds every tree waiting), arg 1 waits of 0,
// so that every tree searches and attacks in every frame.
void BM_EightTreesPerFrame(benchmark::State& state) {
  std::vector<int> sides(40, -1);
  for (int i = 0; i < 10; ++i) sides[static_cast<size_t>(i)] = -2;
  for (int i = 0; i < 16; ++i) sides[static_cast<size_t>(10 + i * 30 / 16 % 30)] = i % 8;
  const bool busy = state.range(0) == 1;
  engine::LogCapture quiet;  // the attacks' report where the ways are not built in yet
  GridLevel grid(8, sides, 8, busy ? 0.0f : 1.0f, busy ? 0.0f : 2.0f);
  if (!grid.Ready()) return state.SkipWithError("the level was not built");
  grid.Start();
  std::vector<engine::BehaviorTree*> trees;
  for (auto* ai : grid.ais) trees.push_back(ai->behaviorTree.Get());
  for (auto _ : state)
    for (engine::BehaviorTree* tree : trees) tree->Update();
  state.counters["searching"] = busy ? 1 : 0;
}
BENCHMARK(BM_EightTreesPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One FindAttackTarget (start and tick) over 100 buildings on a 10 x 10 grid (spacing 5).
// Arg 0: the computer player owns 20 scattered houses, the rest are human and neutral with seeded
// levels. Arg 1, a crowded worst case: it owns the first row only, and the weakest foreign houses
// stand in the far rows, so every line to them crosses other houses and all 10 own houses are tried
// (10 rays per target) before a target in the second row is reached.
void BM_FindAttackTarget100(benchmark::State& state) {
  const bool crowded = state.range(0) == 1;
  std::vector<int> sides(100), levels;
  for (size_t i = 0; i < sides.size(); ++i) sides[i] = i % 5 == 2 ? 0 : (i % 2 ? -2 : -1);
  if (crowded) {
    levels.resize(100);
    for (size_t i = 0; i < sides.size(); ++i) {
      sides[i] = i < 10 ? 0 : (i % 2 ? -2 : -1);
      levels[i] = 30 - static_cast<int>(i / 10) * 3;  // row 9 weakest, row 1 strongest of the foreign rows
    }
  }
  GridLevel grid(10, sides, 1, 0, 0, levels);
  if (!grid.Ready()) return state.SkipWithError("the level was not built");
  grid.Start();
  engine::BehaviorTree* tree = grid.ais[0]->behaviorTree.Get();
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry types;
  engine::ComponentRegistry components;
  game::RegisterAllTypes(components, tasks, types);
  // The registries outlive the tree: the tree is replaced before they go.
  auto asset = engine::BehaviorTreeAsset::Parse(R"({"variables": [
      {"name": "Owner", "type": "SharedPlayController"}, {"name": "Attacker", "type": "SharedBuilding"},
      {"name": "AttackTarget", "type": "SharedBuilding"}],
    "root": {"type": "Repeat", "forever": true, "child": {"type": "FindAttackTarget"}}})",
                                                 "bench/Search", tasks, types);
  tree->SetTree(asset);
  tree->SetVariable("Owner", game::SharedPlayController(grid.ais[0]));
  tree->Update();  // set-up
  int64_t found = 0, searches = 0;
  for (auto _ : state) {
    tree->SetVariable("Attacker", game::SharedBuilding());
    tree->Update();
    const game::SharedBuilding* attacker = tree->FindVariable("Attacker")->Get<game::SharedBuilding>();
    found += attacker && *attacker;
    ++searches;
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(searches);
  const game::SharedBuilding* target = tree->FindVariable("AttackTarget")->Get<game::SharedBuilding>();
  state.counters["targetLevel"] = target && *target ? (*target)->HP() : -1;
  tree->SetTree(nullptr);
}
BENCHMARK(BM_FindAttackTarget100)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// What one ray of the search costs: Building.IsBlock between the grid's corner houses, the line
// crossing eight houses between them (blocked), and between neighbours (clear).
void BM_IsBlock(benchmark::State& state) {
  std::vector<int> sides(100, -1);
  GridLevel grid(10, sides, 0, 0, 0);
  if (!grid.Ready()) return state.SkipWithError("the level was not built");
  grid.Start();
  const auto& buildings = grid.world->level->buildings();
  const game::Building& from = *buildings[0].Get();
  const game::Building& to = *buildings[state.range(0) == 1 ? 99 : 1].Get();
  int blocked = 0;
  for (auto _ : state) blocked += from.IsBlock(to);
  state.counters["blocked"] = blocked > 0;
}
BENCHMARK(BM_IsBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
