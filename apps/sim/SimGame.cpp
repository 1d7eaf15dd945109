#include "apps/sim/SimGame.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/shell/SaveSvc.h"

namespace sim {
namespace {

// The window's interface pass lays out the canvases it draws in the render phase; a replay of the
// window lays them out there too, so its widgets stand where the window's stood at the end of a frame.
class WindowUiLayout : public engine::SceneSystem {
 public:
  explicit WindowUiLayout(engine::Scene& scene) : scene(scene) {}
  void OnFrame(engine::FramePhase phase) override {
    if (phase != engine::FramePhase::Render) return;
    for (engine::Canvas* canvas : engine::DrawnRootCanvases(scene)) canvas->Layout();
  }

 private:
  engine::Scene& scene;
};

std::unique_ptr<HeadlessGame> MakeGame(const std::optional<std::string>& dataDir, uint64_t seed,
                                       const std::optional<std::string>& assetsDir, const BootState* boot) {
  // The tool always saves: an empty folder name is no folder to run without.
  if (dataDir && dataDir->empty()) {
    engine::Log::Error("sim: data folder \"\" cannot be created");
    return nullptr;
  }
  harness::HeadlessParams params;
  params.dataDir = dataDir;
  params.options.seed = seed;
  if (assetsDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(*assetsDir, ec)) {
      engine::Log::Error("sim: assets folder \"" + *assetsDir + "\" does not exist");
      return nullptr;
    }
    params.options.assetRoots.front() = *assetsDir;
  }
  if (boot) {
    params.width = boot->width;
    params.height = boot->height;
  }
  auto game = std::make_unique<HeadlessGame>(std::move(params));
  if (!game->Instantiate()) return nullptr;
  return game;
}

}  // namespace

std::unique_ptr<HeadlessGame> BootGame(const std::optional<std::string>& dataDir, uint64_t seed,
                                       const std::optional<std::string>& assetsDir) {
  auto game = MakeGame(dataDir, seed, assetsDir, nullptr);
  if (game) game->Frames(1);  // the game root starts: registry, windows, the saved level
  return game;
}

std::unique_ptr<HeadlessGame> BootAsRecorded(const std::optional<std::string>& dataDir, uint64_t seed,
                                             const std::optional<std::string>& assetsDir, const BootState& boot) {
  auto game = MakeGame(dataDir, seed, assetsDir, &boot);
  if (!game) return nullptr;
  engine::SceneObject* root = game->App().Root();
  game::SaveSvc* save = root ? root->GetComponentInChildren<game::SaveSvc>(true) : nullptr;
  if (!save) {
    engine::Log::Error("sim: the start scene has no save service to begin at level " + std::to_string(boot.level));
    return nullptr;
  }
  save->SetCurrentLevelNum(boot.level);  // the game root starts the saved level on the first frame
  engine::Scene& scene = game->Scene();
  scene.SetDrawn(true);
  scene.AddSystem<WindowUiLayout>(scene);
  return game;
}

}  // namespace sim
