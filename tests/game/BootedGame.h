#pragma once
// The whole game booted headless from the shipped start scene, with its save in a fresh folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/HeadlessPlatform.h"
#include "game/TempFolder.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameApp.h"

namespace testutil {

class BootedGame {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // save, when given, is written as the save file before the game starts.
  explicit BootedGame(int width = 1080, int height = 1920, const std::string& save = "",
                      game::GameOptions options = {})
      : platform(folder.Path(), width, height) {
    if (!save.empty()) folder.Write("SaveData/GameData.json", save);
    app = std::make_unique<game::GameApp>(platform, std::move(options));
  }

  // Instantiates the start scene and runs the first frame (the start-up sequence).
  bool Boot() {
    if (!app->Boot()) return false;
    app->RunFrames(1, kFrame);
    return true;
  }
  void Frames(int n) { app->RunFrames(n, kFrame); }

  // The registry of this game, filled by Boot's first frame.
  game::GameContext& Game() { return app->Context(); }
  game::Level& Level() { return *Game().LevelSys->Level.Get(); }
  engine::Scene& Scene() { return app->GetScene(); }

  TempFolder folder;
  engine::HeadlessPlatform platform;
  std::unique_ptr<game::GameApp> app;
};

}  // namespace testutil
