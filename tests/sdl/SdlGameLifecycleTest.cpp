// The game booted on the SDL platform (offscreen driver): the window system's pause, background and
// close events reach the save service, which writes the save file in SDL's pref path.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/platform/sdl/SdlPlatform.h"
#include "game/root/GameApp.h"
#include "game/shell/GameContext.h"
#include "game/shell/SaveSvc.h"

namespace {

class SdlGameLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataHome = std::filesystem::temp_directory_path() / ("wb_sdl_game_lifecycle_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataHome);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ASSERT_TRUE(platform.Init({.organisation = "WaybTest", .application = "Lifecycle"})) << platform.Error();
    app = std::make_unique<game::GameApp>(platform);
    ASSERT_TRUE(app->Boot());
    app->RunFrames(3);
    ASSERT_NE(app->Context().SaveSvc, nullptr);
    saveFile = game::SaveSvc::SaveFilePath(platform.PersistentDataPath());
    std::filesystem::remove(saveFile);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dataHome);
  }

  std::string Saved() const {
    std::ifstream in(saveFile);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void Push(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void Frame() { app->RunFrame(1.0f / 60.0f); }

  std::filesystem::path dataHome;
  engine::SdlPlatform platform;  // outlives the game
  std::unique_ptr<game::GameApp> app;
  std::string saveFile;
};

TEST_F(SdlGameLifecycleTest, FocusLossBackgroundAndCloseSaveTheGame) {
  game::SaveSvc& save = *app->Context().SaveSvc;
  save.SetCoin(70);
  save.SetCurrentLevelNum(4);
  Frame();
  EXPECT_FALSE(std::filesystem::exists(saveFile)) << "nothing asked for a save yet";

  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
  Frame();
  EXPECT_EQ(Saved(), R"({"CurrentLevelNum":4,"Coin":70})");
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
  Frame();

  // A phone going to the background: saved inside the push, before any frame runs.
  save.SetCoin(71);
  Push(SDL_APP_WILLENTERBACKGROUND);
  EXPECT_EQ(Saved(), R"({"CurrentLevelNum":4,"Coin":71})");
  Push(SDL_APP_DIDENTERFOREGROUND);
  Frame();

  // Minimised (on some window systems only hidden), then closed.
  save.SetCoin(72);
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_HIDDEN);
  Frame();
  EXPECT_EQ(Saved(), R"({"CurrentLevelNum":4,"Coin":72})");
  EXPECT_TRUE(app->Paused()) << "the match holds while minimised";
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN);
  Frame();
  EXPECT_FALSE(platform.Paused());
  EXPECT_FALSE(app->Paused());
  save.SetCoin(73);
  Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE);
  Frame();
  EXPECT_TRUE(platform.QuitRequested());
  EXPECT_EQ(Saved(), R"({"CurrentLevelNum":4,"Coin":73})");
}

}  // namespace
