// The windowed game's load scenario headless: apps/game/WarriorStress.json, start pressed, every house
// laying ways to its side's towers, frames run until 500 warriors walk. Then whole frames of the game
// (physics, ticks, tweens, destruction) are measured without GL, and the collection of the frame's
// draws that the renderer does on top. The window's own figures (with llvmpipe rasterising) come from
// scripts/bench-window.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/game/LoadScenario.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderQueue.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

constexpr size_t kWarriors = 500;
constexpr float kFrame = 1.0f / 60.0f;

std::string MakeDataDir() {
  const auto dir = std::filesystem::temp_directory_path() / "wb_bench_window_scenario";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

struct Scenario {
  std::string dataDir = MakeDataDir();
  engine::HeadlessPlatform platform{dataDir, 540, 960};
  game::GameApp app{platform};
  bool ready = false;

  Scenario() {
    app.GetScene().SetDrawn(true);  // as in the window: animated art is posed every frame
    if (!app.Boot()) return;
    app.RunFrame(kFrame);  // the game root starts and publishes its registry
    game::GameContext& game = app.Context();
    std::ifstream in(std::string(WB_ASSETS_DIR) + "/../apps/game/WarriorStress.json");
    std::ostringstream text;
    text << in.rdbuf();
    game.LevelSys->LoadLevelFromText(text.str(), "apps/game/WarriorStress.json");
    app.GetScene().FlushDestroyed();
    game::Level* level = nullptr;
    for (int i = 0; i < 10 && !(level && !level->buildings().empty()); ++i) {
      app.RunFrame(kFrame);
      level = game.LevelSys->Level.Get();
    }
    auto* start = game.WindMgr->GetWind<game::StartWind>();
    if (!level || !start) return;
    start->ClickBtnStart();
    for (int i = 0; i < 10 && !wbapp::PlayStarted(*level); ++i) app.RunFrame(kFrame);
    if (wbapp::LayWaysToOwnTowers(*level) == 0) return;
    for (int i = 0; i < 60 * 60 && wbapp::WalkingWarriors(app.GetScene()) < kWarriors; ++i) app.RunFrame(kFrame);
    ready = wbapp::WalkingWarriors(app.GetScene()) >= kWarriors;
  }
};

void BM_WindowScenarioFrameAt500Warriors(benchmark::State& state) {
  Scenario s;
  if (!s.ready) {
    state.SkipWithError("the scenario did not reach 500 warriors");
    return;
  }
  const double before = static_cast<double>(wbapp::WalkingWarriors(s.app.GetScene()));
  for (auto _ : state) s.app.RunFrame(kFrame);
  state.counters["warriors_start"] = before;
  state.counters["warriors_end"] = static_cast<double>(wbapp::WalkingWarriors(s.app.GetScene()));
}
BENCHMARK(BM_WindowScenarioFrameAt500Warriors)->Unit(benchmark::kMillisecond)->Iterations(120)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WindowScenarioDrawsAt500Warriors(benchmark::State& state) {
  Scenario s;
  const engine::Camera* camera = s.ready ? engine::Camera::Main(s.app.GetScene()) : nullptr;
  if (!camera) {
    state.SkipWithError("the scenario did not reach 500 warriors");
    return;
  }
  engine::RenderQueue queue;
  const engine::Vec3 eye = engine::Vec3(glm::inverse(camera->ViewMatrix())[3]);
  for (auto _ : state) {
    queue.Build(s.app.GetScene(), eye);
    benchmark::DoNotOptimize(queue.MeshBatches().data());
  }
  state.counters["draw_calls"] = queue.DrawCallCount();
}
BENCHMARK(BM_WindowScenarioDrawsAt500Warriors)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
