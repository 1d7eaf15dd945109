// Whole headless frames of the booted game on a small level: with many laid ways (each scrolls two
// texture offsets a frame), and with the human drawing a way that follows a moving pointer (one pointer
// ray, one all-hits ray, the tint and the box rebuilt every frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "apps/harness/WorldBuilder.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/players/PlayerController.h"
#include "game/root/GameApp.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"
#include "game/ways/WayStandard.h"

namespace {

// Six human houses in a row at z = -4, six computer houses at z = 4; the computer never attacks. The
// whole game is entered and the start pressed.
struct Game {
  std::unique_ptr<harness::World> world;
  game::GameApp* app = nullptr;
  engine::HeadlessPlatform* platform = nullptr;

  Game() {
    game::CharacterData human = harness::Side(0, 0);
    game::AIData ai;
    ai.PT = 1;
    ai.PC = 2;
    ai.AD = ai.MinRD = ai.MaxRD = 100000;
    for (int i = 0; i < 6; ++i) {
      const float x = -3.0f + 1.2f * static_cast<float>(i);
      human.H.push_back(harness::House({x, 0, -4}, 30, 50));
      ai.H.push_back(harness::House({x, 0, 4}, 30, 50));
    }
    world = harness::WorldBuilder({.entered = true})
                .With(harness::Driver::Human, human)
                .With(harness::Driver::Computer, ai)
                .Build();
    if (!world) return;
    app = &world->App();
    platform = &world->Headless().Platform();
    app->Context().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    app->RunFrames(1);
  }
  bool Ready() const { return world != nullptr; }
  game::PlayerController& Side(size_t i) { return *world->SideOf({i}); }
  engine::Vec2 Screen(const engine::Vec3& w) {
    const engine::Vec3 s = engine::Camera::Main(app->GetScene())->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
};

// Every computer house lays ways to three human houses: 18 scrolling ways.
void BM_FrameWithLaidWays(benchmark::State& state) {
  Game g;
  if (!g.Ready()) return state.SkipWithError("the level was not built");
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
  if (!g.Ready()) return state.SkipWithError("the level was not built");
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
