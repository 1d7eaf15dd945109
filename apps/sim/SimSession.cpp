/*
 * Builds and owns one headless game: a data folder, a platform over it and the app that runs on
 * both. Make prepares these and boots the start scene without running a frame. Boot then runs the
 * first frame, while BootAsRecorded writes the recorded level into the save and turns drawing on,
 * leaving the first frame to the caller. The folder is deleted with the session only when the
 * session made it.
 */
#include "apps/sim/SimSession.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/SaveSvc.h"

namespace sim {

namespace fs = std::filesystem;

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

}  // namespace

// Members are built in their declared order, so the platform reads the dataDir member after it is
// filled; dataDir must stay declared above platform.
SimSession::SimSession(std::string dir, bool owns) : dataDir(std::move(dir)), ownsDir(owns), platform(dataDir) {}

SimSession::~SimSession() {
  // Left to the members' own destruction, the app would still exist while its folder is being
  // deleted.
  app.reset();
  if (ownsDir) {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
}

std::unique_ptr<SimSession> SimSession::Make(const std::optional<std::string>& dataDir, uint64_t seed,
                                             const std::optional<std::string>& assetsDir, const BootState* boot) {
  std::string dir;
  bool owns = false;
  if (dataDir) {
    dir = *dataDir;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      engine::Log::Error("sim: data folder \"" + dir + "\" cannot be created");
      return nullptr;
    }
  } else {
    std::string pattern = (fs::temp_directory_path() / "waybound-sim-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the six X's in place, so pattern
    // holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
      engine::Log::Error("sim: no temporary data folder can be made");
      return nullptr;
    }
    dir = pattern;
    owns = true;
  }
  // From here the session owns a temporary folder, so the early returns below also delete it.
  std::unique_ptr<SimSession> session(new SimSession(dir, owns));
  game::GameOptions options;
  options.seed = seed;
  if (assetsDir) {
    std::error_code ec;
    if (!fs::is_directory(*assetsDir, ec)) {
      engine::Log::Error("sim: assets folder \"" + *assetsDir + "\" does not exist");
      return nullptr;
    }
    options.assetRoots.front() = *assetsDir;
  }
  // The size is set before the app is made, so that the start scene boots on the recorded screen.
  if (boot) session->platform.SetScreenSize(boot->width, boot->height);
  session->app = std::make_unique<game::GameApp>(session->platform, options);
  if (!session->app->Boot()) return nullptr;
  return session;
}

std::unique_ptr<SimSession> SimSession::Boot(const std::optional<std::string>& dataDir, uint64_t seed,
                                             const std::optional<std::string>& assetsDir) {
  auto session = Make(dataDir, seed, assetsDir, nullptr);
  if (session) session->RunFrames(1);  // the game root starts: registry, windows, the saved level
  return session;
}

std::unique_ptr<SimSession> SimSession::BootAsRecorded(const std::optional<std::string>& dataDir, uint64_t seed,
                                                       const std::optional<std::string>& assetsDir, const BootState& boot) {
  auto session = Make(dataDir, seed, assetsDir, &boot);
  if (!session) return nullptr;
  engine::SceneObject* root = session->app->Root();
  game::SaveSvc* save = root ? root->GetComponentInChildren<game::SaveSvc>(true) : nullptr;
  if (!save) {
    engine::Log::Error("sim: the start scene has no save service to begin at level " + std::to_string(boot.level));
    return nullptr;
  }
  save->SetCurrentLevelNum(boot.level);  // the game root starts the saved level on the first frame
  engine::Scene& scene = session->app->GetScene();
  scene.SetDrawn(true);
  scene.AddSystem<WindowUiLayout>(scene);
  return session;
}

// Looks only after running a frame, so at least one frame passes even when the controllers are
// already there, and at most five; controllers first seen on the third look mean three frames were
// run.
bool SimSession::WaitForCollection() {
  for (int i = 0; i < 5; ++i) {
    RunFrames(1);
    game::Level* level = Game().LevelSys->Level.Get();
    if (level && !level->playerControllers().empty()) return true;
  }
  return false;
}

}  // namespace sim
