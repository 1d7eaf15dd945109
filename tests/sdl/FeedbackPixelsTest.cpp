// The feedback effects as the player sees them: the game drawn by the real renderer on SDL's offscreen
// driver, pixels read back around the places where a capture burst and a refused-way mark belong.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "engine/render/Camera.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameApp.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/GameRoot.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using engine::Vec2;
using engine::Vec3;

class FeedbackPixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataHome = std::filesystem::temp_directory_path() / "wb_sdl_feedback_pixels_test";
    std::filesystem::remove_all(dataHome);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ASSERT_TRUE(platform.Init({.msaaSamples = 0, .organisation = "WaybTest", .application = "Feedback"}))
        << platform.Error();
    ASSERT_TRUE(renderer.Init());
    app = std::make_unique<game::GameApp>(platform);
    engine::Scene& scene = app->GetScene();
    scene.AddSystem<engine::RenderSystem>(scene, renderer, [this]() -> std::optional<engine::ViewParams> {
      const engine::Camera* camera = engine::Camera::Main(app->GetScene());
      if (!camera) return std::nullopt;
      return engine::ViewParams{.view = camera->ViewMatrix(),
                                .projection = camera->ProjectionMatrix(),
                                .viewportWidth = platform.ScreenWidth(),
                                .viewportHeight = platform.ScreenHeight()};
    });
    ASSERT_TRUE(app->Boot());
    Frames(1);  // the start-up sequence
    ASSERT_TRUE(game::GameRoot::LevelSys && game::GameRoot::WindMgr);
    game::GameRoot::LevelSys->LoadLevel(1);
    Frames(3);
    game::GameRoot::WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    Frames(3);
  }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(dataHome);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform.BeginFrame();
      app->RunFrame(1.0f / 60.0f);
    }
  }
  game::Level& Level() { return *game::GameRoot::LevelSys->Level.Get(); }
  Vec2 Screen(const Vec3& world) { return Vec2(engine::Camera::Main(app->GetScene())->WorldToScreenPoint(world)); }

  // Pixels passing a test among points sampled around a world point: a circle of radius r on the ground.
  int OnCircle(const engine::Texture& frame, const Vec3& centre, float r, const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int k = 0; k < 24; ++k) {
      const float a = 6.2831853f * static_cast<float>(k) / 24.0f;
      const Vec2 p = Screen(centre + Vec3(r * std::cos(a), 0, r * std::sin(a)));
      const int x = static_cast<int>(p.x), y = frame.Height() - 1 - static_cast<int>(p.y);
      if (x >= 0 && y >= 0 && x < frame.Width() && y < frame.Height() && test(frame.PixelAt(x, y))) ++n;
    }
    return n;
  }
  // Pixels passing a test in a square of half-size h pixels around a screen point.
  static int InBox(const engine::Texture& frame, Vec2 p, int h, const std::function<bool(const uint8_t*)>& test) {
    int n = 0;
    for (int y = static_cast<int>(p.y) - h; y <= static_cast<int>(p.y) + h; ++y)
      for (int x = static_cast<int>(p.x) - h; x <= static_cast<int>(p.x) + h; ++x)
        if (x >= 0 && y >= 0 && x < frame.Width() && y < frame.Height() && test(frame.PixelAt(x, frame.Height() - 1 - y)))
          ++n;
    return n;
  }
  void Mouse(Uint32 type, Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(pixel.x), y = platform.ScreenHeight() - static_cast<int>(pixel.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(platform.Window());
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(platform.Window());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }

  std::filesystem::path dataHome;
  engine::SdlPlatform platform;
  engine::GlRenderer renderer;
  std::unique_ptr<game::GameApp> app;
};

TEST_F(FeedbackPixelsTest, CaptureBurstSpreadsInTheNewOwnersColourAroundTheBuilding) {
  game::Building* human = Level().buildings()[0].Get();
  game::Building* taken = Level().buildings()[2].Get();
  ASSERT_TRUE(human && taken && human->Owner() && taken->Owner() != human->Owner());
  const engine::Vec4 c = human->PlayerMaterialsData()->wayColor;
  // Near the owner's colour, and not the grass nor the building's own body (which stays inside r < 1).
  auto ownerColour = [c](const uint8_t* p) {
    return std::abs(p[0] - c.x * 255) < 60 && std::abs(p[1] - c.y * 255) < 60 && std::abs(p[2] - c.z * 255) < 60;
  };
  const Vec3 at = taken->GetTransform().Position();
  const int before = OnCircle(renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()), at, 2.1f, ownerColour);
  taken->Damage(taken->Level(), human->Owner());
  taken->Damage(1, human->Owner());
  ASSERT_EQ(taken->Owner(), human->Owner());
  Frames(48);  // 0.8 s: the ring has spread to its full size and not yet gone
  const int after = OnCircle(renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()), at, 2.1f, ownerColour);
  EXPECT_LE(before, 2);
  EXPECT_GE(after, 16) << "of 24 points on the ring";
  Frames(30);  // past its lifetime: gone
  EXPECT_LE(OnCircle(renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()), at, 2.1f, ownerColour), 2);
}

TEST_F(FeedbackPixelsTest, RefusedMarkAppearsWhereAFullBuildingWasPressed) {
  game::Building* house = Level().buildings()[0].Get();
  ASSERT_TRUE(house);
  // Take every way slot, so a press on the house can start no way.
  for (size_t j = 1; house->RemainWayNum() > 0 && j < Level().buildings().size(); ++j)
    if (game::Building* other = Level().buildings()[j].Get()) house->CreateWay(*other);
  ASSERT_EQ(house->RemainWayNum(), 0);
  Frames(2);
  auto markRed = [](const uint8_t* p) { return p[0] > 170 && p[1] < 90 && p[2] < 90; };
  const Vec3 wayPos = house->WayPos();
  const Vec2 mark = Screen(game::FeedbackFX::InFrontOf(app->GetScene(), wayPos));
  const int h = platform.ScreenHeight() / 40;
  const int before = InBox(renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()), mark, h, markRed);
  const Vec2 press = Screen(wayPos);
  Mouse(SDL_MOUSEMOTION, press);
  Mouse(SDL_MOUSEBUTTONDOWN, press);
  Frames(12);
  Mouse(SDL_MOUSEBUTTONUP, press);
  Frames(1);
  const int after = InBox(renderer.ReadPixels(platform.ScreenWidth(), platform.ScreenHeight()), mark, h, markRed);
  EXPECT_LE(before, 2);
  EXPECT_GE(after, 20) << "red cross pixels around the pressed house's way point";
}

}  // namespace
