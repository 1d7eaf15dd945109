// The computer players' cost: all trees of a level ticking in one frame, and one target search
// (ray casts included) over a dense level.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/AIPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/players/SharedVariables.h"
#include "game/shell/AudioSvc.h"
#include "game/root/GameApp.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "bench/LevelRootFixture.h"

namespace {

game::HouseData House(float x, float z, int level) {
  game::HouseData h;
  h.P = engine::Vec3(x, 0, z);
  h.L = level;
  h.ML = 50;
  h.WT = 1;
  h.WS = 0.5f;
  h.CWC = 0.2f;
  h.SC = 1;
  h.GL = 2;
  return h;
}

// A headless game with the shipped assets and a level root, as the game has it after generation.
struct World {
  engine::HeadlessPlatform platform{"", 1080, 1920};
  game::GameApp app{platform};
  game::Level* level = nullptr;
  engine::Transform* levelTF = nullptr;

  World() {
    auto* levelSys = bench::InstallLevelRoot(app);
    level = levelSys->Level.Get();
    levelTF = level->LevelTF.Get();
  }

  template <class Controller>
  Controller* Add(const char* path, game::CharacterData& data) {
    auto tpl = app.Context().ResSvc->LoadTemplate(path, true);
    engine::InstantiateParams params;
    params.parent = levelTF;
    auto* controller = tpl->Instantiate(app.GetScene(), params)->GetComponent<Controller>();
    controller->Init(data);
    return controller;
  }
  void Start() {
    level->Init();
    app.GetScene().RunFrame(1.0f / 60);
    app.GetScene().GetSystem<engine::PhysicsWorld>()->SyncTransforms();
    // The fixture's window manager has no level window for the start to open: said once, not measured.
    engine::Log::SetSink([](std::string_view) {});
    level->StartPlay();
    engine::Log::SetSink(nullptr);
  }
};

// Houses on a grid (spacing 5) with seeded levels: sides[i] tells which side owns cell i
// (-1 neutral, -2 human, k >= 0 the k-th computer player).
struct GridLevel {
  World world;
  std::vector<game::AIPlayerController*> ais;

  // levels: the level of each cell; empty gives seeded levels from 0 to 30.
  GridLevel(int columns, const std::vector<int>& sides, int computers, float minRD, float maxRD,
            const std::vector<int>& levels = {}) {
    engine::Random random(7);
    std::vector<game::AIData> aiData(static_cast<size_t>(computers));
    game::CharacterData human, neutral;
    human.PT = 0;
    human.PC = 0;
    neutral.PT = 2;
    neutral.PC = 4;
    for (size_t i = 0; i < sides.size(); ++i) {
      const float x = static_cast<float>(static_cast<int>(i) % columns) * 5.0f;
      const float z = static_cast<float>(static_cast<int>(i) / columns) * 5.0f;
      const int seeded = random.Range(0, 31);
      const game::HouseData h = House(x, z, levels.empty() ? seeded : levels[i]);
      if (sides[i] == -1) {
        neutral.H.push_back(h);
      } else if (sides[i] == -2) {
        human.H.push_back(h);
      } else {
        aiData[static_cast<size_t>(sides[i])].H.push_back(h);
      }
    }
    world.Add<game::PlayerController>(game::PathDefine::Player, human);
    for (int k = 0; k < computers; ++k) {
      game::AIData& d = aiData[static_cast<size_t>(k)];
      d.PT = 1;
      d.PC = k % 4;
      d.AD = 0;
      d.MinRD = minRD;
      d.MaxRD = maxRD;
      ais.push_back(world.Add<game::AIPlayerController>(game::PathDefine::AI, d));
    }
    world.Add<game::PlayerController>(game::PathDefine::Neutral, neutral);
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
  grid.world.Start();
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
  grid.world.Start();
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
  grid.world.Start();
  const auto& buildings = grid.world.level->buildings();
  const game::Building& from = *buildings[0].Get();
  const game::Building& to = *buildings[state.range(0) == 1 ? 99 : 1].Get();
  int blocked = 0;
  for (auto _ : state) blocked += from.IsBlock(to);
  state.counters["blocked"] = blocked > 0;
}
BENCHMARK(BM_IsBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
