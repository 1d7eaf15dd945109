/*
 * Runs the whole game without a window, for callers that step its frames themselves. The
 * constructor settles the data folder and any save file before it creates the app, and folderReady
 * carries the result to Instantiate, which both ways of booting pass through. Boot then runs the
 * first frame, whereas BootWithoutEntering removes the game root and starts the services by hand.
 * The wait methods step frames up to a fixed limit.
 */
#include "apps/harness/HeadlessGame.h"

#include "game/shell/AudioSvc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"
#include "game/root/GameRoot.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/WindMgr.h"

namespace harness {

namespace fs = std::filesystem;

HeadlessGame::HeadlessGame(HeadlessParams params) : platform("", params.width, params.height) {
  std::error_code ec;
  if (!params.dataDir) {
    std::string pattern = (fs::temp_directory_path(ec) / "waybound-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so afterwards pattern holds the real folder name.
    if (mkdtemp(pattern.data())) {
      dataDir = pattern;
      ownsDir = folderReady = true;
    } else {
      engine::Log::Error("no temporary data folder can be made");
    }
  } else if (!params.dataDir->empty()) {
    dataDir = *params.dataDir;
    fs::create_directories(dataDir, ec);
    folderReady = fs::is_directory(dataDir, ec);
    if (!folderReady) engine::Log::Error("data folder \"" + dataDir + "\" cannot be created");
  } else {
    folderReady = true;  // no folder asked for
  }
  platform.SetPersistentDataPath(dataDir);
  // Written before the app exists, so the game finds the save at start-up; without a data folder
  // the save text is ignored.
  if (folderReady && !params.save.empty() && !dataDir.empty()) {
    const fs::path file = fs::path(dataDir) / game::SaveSvc::FolderName / game::SaveSvc::FileName;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary) << params.save;
  }
  app = std::make_unique<game::GameApp>(platform, std::move(params.options));
}

HeadlessGame::~HeadlessGame() {
  // The app goes first, while its data folder still exists; as a member it would otherwise outlive
  // this body. Only a temporary folder is removed, never one the caller named.
  app.reset();
  if (ownsDir) {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
}

bool HeadlessGame::Instantiate() { return folderReady && app->Boot(); }

bool HeadlessGame::Boot() {
  if (!Instantiate()) return false;
  Frames(1);
  return true;
}

game::LevelSys* HeadlessGame::BootWithoutEntering(bool withWindows) {
  if (!Instantiate()) return nullptr;
  // The game root goes before it starts; its services come up here instead.
  auto roots = Scene().FindComponents<game::GameRoot>();
  if (roots.size() != 1) return nullptr;
  engine::SceneObject& root = roots.front()->GetSceneObject();
  Scene().Destroy(roots.front());
  if (!withWindows) {
    auto* windows = root.GetComponent<game::WindMgr>();
    if (engine::Transform* parent = windows ? windows->UIParent.Get() : nullptr)
      for (engine::Transform* window : parent->Children()) Scene().Destroy(&window->GetSceneObject());
  }
  // Carries out the destructions queued above, so the root and windows are gone before the
  // services start.
  Scene().FlushDestroyed();
  if (!game::GameRoot::InitServices(root)) return nullptr;
  return Game().LevelSys.Get();
}

bool HeadlessGame::WaitForCollection() {
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    // Looked up anew after each frame, since the level may not exist yet or may have been
    // replaced.
    game::Level* level = Game().LevelSys->Level.Get();
    if (level && !level->playerControllers().empty()) return true;
  }
  return false;
}

bool HeadlessGame::WaitForMusic() {
  game::AudioSvc* audio = Game().AudioSvc.Get();
  // Ends at once without an audio service, and after 1000 frames at the latest, about 16.7 seconds
  // of game time.
  for (int i = 0; audio && audio->IsMusicComing() && i < kMusicFrames; ++i) Frames(1);
  return audio && !audio->IsMusicComing();
}

// Needs a loaded level: the pointer is dereferenced unchecked.
game::Level& HeadlessGame::Level() { return *Game().LevelSys->Level.Get(); }

}  // namespace harness
