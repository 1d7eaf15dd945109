#include <benchmark/benchmark.h>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Scene.h"
#include "game/level/LevelReader.h"
#include "game/shell/ResSvc.h"

// The level system parses the description again on every level load.
static void BM_ReadLevelData_Level10(benchmark::State& state) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(WB_ASSETS_DIR, registry);
  auto text = store.LoadText("ResCfgs/level/Levels/Level10");
  if (!text) {
    state.SkipWithError("no Level10 text");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(game::ReadLevelData(*text, "Level10"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text->size()));
}
BENCHMARK(BM_ReadLevelData_Level10);

namespace {
class FixedSource final : public game::AssetSource {
 public:
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string&) override { return nullptr; }
  std::shared_ptr<const void> Load(std::type_index, const std::string&) override { return nullptr; }
};
}  // namespace

// Every shot loads the bullet template and every sound its clip: after the first call, one lookup.
static void BM_ResSvc_CachedTemplate(benchmark::State& state) {
  engine::Scene scene;
  auto* service = scene.CreateObject("Root")->AddComponent<game::ResSvc>();
  service->SetSource(std::make_shared<FixedSource>());
  const std::string path = "ResTemplates/level/Game/Bullet";
  service->LoadTemplate(path, true);
  for (auto _ : state) benchmark::DoNotOptimize(service->LoadTemplate(path, true));
}
BENCHMARK(BM_ResSvc_CachedTemplate);
