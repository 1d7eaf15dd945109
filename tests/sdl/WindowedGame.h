#pragma once
// The whole game in an SDL window on SDL's offscreen driver, drawn by the real renderer, with helpers
// to read its pixels around world points and to press the mouse through real SDL events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "apps/game/WindowInput.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace testutil {

class WindowedGame {
 public:
  using PixelTest = std::function<bool(const uint8_t*)>;

  // Opens the window (SDL's offscreen driver, a fresh data folder) and boots the game into it; with
  // drawUi the windows and labels are drawn over the scene as in the game; a save, when given, is the
  // save file the game starts from; with keepData the data folder a game of the same name left (its
  // save and preferences) is played on. Check Booted() before using it; Error() says why it did not.
  explicit WindowedGame(engine::SdlPlatformParams params, const std::string& name = "Windowed", bool drawUi = false,
                        const std::string& save = "", bool keepData = false)
      : dataHome(std::filesystem::temp_directory_path() / ("wb_sdl_" + name + "_" + std::to_string(::getpid()))),
        keepData(keepData) {
    if (!keepData) std::filesystem::remove_all(dataHome);
    if (!save.empty()) {
      // SDL's pref path under XDG_DATA_HOME: organisation, then application.
      const auto folder = dataHome / "WaybTest" / name / "SaveData";
      std::filesystem::create_directories(folder);
      std::ofstream(folder / "GameData.json") << save;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    params.organisation = "WaybTest";
    params.application = name;
    if (!platform.Init(params)) {
      error = platform.Error();
      return;
    }
    if (!renderer.Init() || (drawUi && !ui.Init(kFont))) {
      error = "the renderers' shaders do not run on this context";
      return;
    }
    app = std::make_unique<game::GameApp>(platform);
    engine::Scene& scene = app->GetScene();
    scene.AddSystem<engine::RenderSystem>(scene, renderer, [this]() -> std::optional<engine::ViewParams> {
      const engine::Camera* camera = engine::Camera::Main(app->GetScene());
      if (!camera || !drawing) return std::nullopt;
      return engine::ViewParams{.view = camera->ViewMatrix(),
                                .projection = camera->ProjectionMatrix(),
                                .viewportWidth = platform.ScreenWidth(),
                                .viewportHeight = platform.ScreenHeight()};
    });
    if (drawUi) {
      scene.AddSystem<UiPass>(*this);  // after the 3D pass: drawn over it
      ui.SetStore(&app->GetStore());
    }
    if (!app->Boot()) {
      error = "the start scene does not boot";
      return;
    }
    Frames(1);  // the start-up sequence
    booted = app->Context().LevelSys && app->Context().WindMgr;
    if (!booted) error = "the start-up sequence left no level service or window manager";
  }
  ~WindowedGame() {
    app.reset();
    if (!keepFolderAfter) std::filesystem::remove_all(dataHome);
  }
  // Leaves the data folder behind for the next game of the same name.
  bool keepFolderAfter = false;
  WindowedGame(const WindowedGame&) = delete;
  WindowedGame& operator=(const WindowedGame&) = delete;

  bool Booted() const { return booted; }
  // Off: frames are only cleared, not drawn (a long run to the one frame that is looked at).
  bool drawing = true;
  const std::string& Error() const { return error; }

  // Loads the level and presses start, as the player would.
  void Start(int level) {
    app->Context().LevelSys->LoadLevel(level);
    PressStart();
  }
  // Presses start on the level shown.
  void PressStart() {
    Frames(3);
    app->Context().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    Frames(3);
  }
  // The save a game opens on the given level with.
  static std::string SaveAt(int level) { return R"({"CurrentLevelNum":)" + std::to_string(level) + R"(,"Coin":0})"; }
  // Plays on to each of the given seconds after start (ascending), drawing only the frame at each one
  // (the frames between are cleared, not drawn, so a minute of play costs seconds) and handing it to look.
  void PlayAndLook(std::initializer_list<int> seconds, const std::function<void(int at)>& look) {
    int now = 0;
    for (const int at : seconds) {
      drawing = false;
      Frames(60 * (at - now) - 1);
      drawing = true;
      Frames(1);
      now = at;
      look(at);
    }
  }
  void Frames(int n) {
    // The frame pumps the platform's events itself: pumping here too would clear the press and
    // release of the frame before the interface saw them.
    for (int i = 0; i < n; ++i) app->RunFrame(1.0f / 60.0f);
  }
  game::Level& Level() { return *app->Context().LevelSys->Level.Get(); }
  // The building's label on the overlay window; null before play starts.
  game::HouseUI* Label(const game::Building& building) {
    auto* overlay = app->Context().WindMgr->GetWind<game::DynamicWind>();
    return overlay ? overlay->LabelOf(building) : nullptr;
  }
  engine::Scene& Scene() { return app->GetScene(); }
  engine::Vec2 Screen(const engine::Vec3& world) {
    return engine::Vec2(engine::Camera::Main(app->GetScene())->WorldToScreenPoint(world));
  }
  // The last frame drawn (rows from the top).
  engine::Texture Frame() const { return renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()); }

  // Pixels passing a test among 24 points on a circle of radius r on the ground around a world point.
  int OnCircle(const engine::Texture& frame, const engine::Vec3& centre, float r, const PixelTest& test) {
    int n = 0;
    for (int k = 0; k < 24; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / 24.0f;
      if (Passes(frame, Screen(centre + engine::Vec3(r * std::cos(a), 0, r * std::sin(a))), test)) ++n;
    }
    return n;
  }
  // Pixels passing a test in a square of half-size h pixels around a screen point (y up).
  static int InBox(const engine::Texture& frame, engine::Vec2 p, int h, const PixelTest& test) {
    int n = 0;
    for (int y = static_cast<int>(p.y) - h; y <= static_cast<int>(p.y) + h; ++y)
      for (int x = static_cast<int>(p.x) - h; x <= static_cast<int>(p.x) + h; ++x)
        if (Passes(frame, engine::Vec2(static_cast<float>(x), static_cast<float>(y)), test)) ++n;
    return n;
  }
  // Whether the pixel at a screen point (y up) is inside the frame and passes the test.
  static bool Passes(const engine::Texture& frame, engine::Vec2 p, const PixelTest& test) {
    const int x = static_cast<int>(p.x), y = frame.Height() - 1 - static_cast<int>(p.y);
    return x >= 0 && y >= 0 && x < frame.Width() && y < frame.Height() && test(frame.PixelAt(x, y));
  }
  // Pixels within tolerance of a colour's red, green and blue.
  static PixelTest Near(const engine::Vec4& c, int tolerance) {
    return [c, tolerance](const uint8_t* p) {
      return std::abs(p[0] - c.x * 255) < tolerance && std::abs(p[1] - c.y * 255) < tolerance &&
             std::abs(p[2] - c.z * 255) < tolerance;
    };
  }

  // A mouse event at a screen pixel (y up), through SDL's queue as the window system would send it.
  void Mouse(Uint32 type, engine::Vec2 pixel) { wbapp::PushMouse(platform, type, pixel, pixel); }

  static constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  std::filesystem::path dataHome;
  engine::SdlPlatform platform;
  engine::GlRenderer renderer;
  engine::UiRenderer ui;
  std::unique_ptr<game::GameApp> app;

 private:
  // The interface pass of the game's window, skipped with the 3D pass.
  class UiPass : public engine::SceneSystem {
   public:
    explicit UiPass(WindowedGame& game) : game(game) {}
    void OnFrame(engine::FramePhase phase) override {
      if (phase == engine::FramePhase::Render && game.drawing)
        game.ui.Draw(game.app->GetScene(), game.platform.ScreenWidth(), game.platform.ScreenHeight());
    }

   private:
    WindowedGame& game;
  };

  bool booted = false;
  bool keepData = false;
  std::string error;
};

}  // namespace testutil
