#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/HeadlessPlatform.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"

namespace harness {

struct HeadlessParams {
  // The persistent data folder, made when missing; none: a fresh temporary folder that goes away with
  // the game; "": no data folder at all (nothing is saved).
  std::optional<std::string> dataDir{};
  int width = 1080, height = 1920;  // the screen, in pixels
  std::string save{};               // when not empty, written as the save file before start-up
  game::GameOptions options{};
};

// The real game booted headless from the shipped start scene: the one harness of the tests, the
// benchmarks, the fuzz targets and the command-line tool.
class HeadlessGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // The folder, the screen and the game, not yet booted. When the folder cannot be made the fault
  // is logged and every boot fails.
  explicit HeadlessGame(HeadlessParams params = {});
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // Instantiates the start scene and runs the first frame (the start-up sequence); false, with the
  // fault logged, when the folder or the start scene is missing.
  bool Boot();
  // Instantiates the start scene only; its game root starts with the first frame.
  bool Instantiate();
  // The start scene with its services and systems brought up as start-up does, but without its game
  // root, so that the level stays empty for the caller to fill; null when it cannot. Without windows
  // the window manager holds none: no labels or panels follow the level (what a benchmark of the
  // level alone measures).
  game::LevelSys* BootWithoutEntering(bool withWindows = true);
  // Runs frames until the level's deferred collection has happened (at most a few frames).
  bool WaitForCollection();

  // Runs frames until the music asked for at start-up, decoded a slice per frame, has started (ten
  // minutes of music, the longest clip decoded, take fewer frames); false when it is still coming.
  static constexpr int kMusicFrames = 1000;
  bool WaitForMusic();

  void Frames(int count) { app->RunFrames(count, kFrame); }
  void RunFrame(float frameTime) { app->RunFrame(frameTime); }

  game::GameApp& App() { return *app; }
  engine::Scene& Scene() { return app->GetScene(); }
  // The registry, filled by the first frame.
  game::GameContext& Game() { return app->Context(); }
  game::Level& Level();
  engine::HeadlessPlatform& Platform() { return platform; }
  const std::string& DataDir() const { return dataDir; }

 private:
  std::string dataDir;
  bool ownsDir = false;
  bool folderReady = false;
  engine::HeadlessPlatform platform;
  std::unique_ptr<game::GameApp> app;
};

}  // namespace harness
