// Whole headless frames of the booted game on a small level: with many laid ways (each scrolls two
// texture offsets a frame), and with the human drawing a way that follows a moving pointer (one pointer
// ray, one all-hits ray, the tint and the box rebuilt every frame).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/root/GameApp.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"
#include "game/ways/WayStandard.h"

namespace {

std::string House(float x, float z) {
  return R"({"P":{"x":)" + std::to_string(x) + R"(,"y":0,"z":)" + std::to_string(z) +
         R"(},"L":30,"ML":50,"WT":1,"WS":0.5,"CWC":0.2,"SC":1,"GL":2})";
}

// Six human houses in a row at z = -4, six computer houses at z = 4; the computer never attacks.
std::string Level() {
  std::string human, ai;
  for (int i = 0; i < 6; ++i) {
    const float x = -3.0f + 1.2f * static_cast<float>(i);
    if (i > 0) {
      human += ',';
      ai += ',';
    }
    human += House(x, -4);
    ai += House(x, 4);
  }
  return R"({"Player":{"PT":0,"PC":0,"H":[)" + human + R"(],"T":[]},"AI":[{"PT":1,"PC":2,"H":[)" + ai +
         R"(],"T":[],"AD":100000,"MinRD":100000,"MaxRD":100000}],"Obst":[]})";
}

struct Game {
  std::string dir;
  std::unique_ptr<engine::HeadlessPlatform> platform;
  std::unique_ptr<game::GameApp> app;

  Game() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wb-bench-ways-XXXXXX").string();
    dir = mkdtemp(pattern.data()) ? pattern : std::string();
    platform = std::make_unique<engine::HeadlessPlatform>(dir, 1080, 1920);
    app = std::make_unique<game::GameApp>(*platform);
    app->Boot();
    app->RunFrames(1);
    app->Context().LevelSys->LoadLevelFromText(Level(), "bench level");
    app->RunFrames(2);
    app->Context().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    app->RunFrames(1);
  }
  ~Game() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  game::PlayerController& Side(size_t i) { return *app->Context().LevelSys->Level->playerControllers().at(i).Get(); }
  engine::Vec2 Screen(const engine::Vec3& w) {
    const engine::Vec3 s = engine::Camera::Main(app->GetScene())->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
};

// Every computer house lays ways to three human houses: 18 scrolling ways.
void BM_FrameWithLaidWays(benchmark::State& state) {
  Game g;
  const bool withWays = state.range(0) != 0;
  if (withWays) {
    auto& ai = g.Side(1);
    auto& human = g.Side(0);
    for (size_t a = 0; a < ai.OwnBuildings().size(); ++a)
      for (size_t k = 0; k < 3; ++k)
        ai.OwnBuildings()[a]->CreateWay(*human.OwnBuildings()[(a + k) % human.OwnBuildings().size()].Get());
  }
  g.app->RunFrames(10);
  for (auto _ : state) g.app->RunFrame(1.0f / 60);
  state.counters["ways"] = static_cast<double>(g.app->GetScene().FindComponents<game::WayStandard>().size());
}
BENCHMARK(BM_FrameWithLaidWays)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The finger holds a new way from the first human house and sweeps over the ground and the houses.
void BM_FrameWhileDrawing(benchmark::State& state) {
  Game g;
  game::Building& start = *g.Side(0).OwnBuildings()[0].Get();
  g.platform->SetPointer(true, g.Screen(start.GetTransform().Position() + engine::Vec3(0, 1, 0)));
  g.app->RunFrames(2);
  if (!start.NewWay()) state.SkipWithError("no way was opened");
  int frame = 0;
  for (auto _ : state) {
    const float t = static_cast<float>(frame++ % 120) / 120.0f;
    g.platform->SetPointer(true, g.Screen(engine::Vec3(-3.5f + 7.0f * t, 1.0f, 4.0f - 2.0f * t)));
    g.app->RunFrame(1.0f / 60);
  }
}
BENCHMARK(BM_FrameWhileDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
