// The SDL platform on SDL's offscreen video driver: real SDL events through the real handlers, no
// display needed (the driver is asked for by name, which SdlPlatform accepts).
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"
#include "game/ui/UiAdaptScreenSafeArea.h"

namespace {

using namespace engine;

struct Recorder {
  std::vector<std::string> calls;
  void Listen(Platform& platform) {
    platform.onPause.Subscribe([this](bool paused) { calls.push_back(paused ? "pause" : "resume"); });
    platform.onQuit.Subscribe([this] { calls.push_back("quit"); });
  }
};

class SdlPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataHome = std::filesystem::temp_directory_path() / ("wb_sdl_platform_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataHome);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    ASSERT_TRUE(platform.Init({.organisation = "WaybTest", .application = "Platform"})) << platform.Error();
    recorder.Listen(platform);
    platform.BeginFrame();  // whatever the window system said at start-up
    recorder.calls.clear();
  }
  void TearDown() override { std::filesystem::remove_all(dataHome); }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
  }
  static SDL_Event Motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, float dx = 0, float dy = 0) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.dx = dx;
    e.tfinger.dy = dy;
    return e;
  }
  static SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
  }
  static SDL_Event Simple(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  }

  std::filesystem::path dataHome;
  SdlPlatform platform;
  Recorder recorder;
};

TEST_F(SdlPlatformTest, WindowSizeAndPersistentFolder) {
  EXPECT_EQ(platform.ScreenWidth(), 540);
  EXPECT_EQ(platform.ScreenHeight(), 960);
  const ScreenRect safe = platform.SafeArea();
  EXPECT_EQ(safe.width, 540);
  EXPECT_EQ(safe.height, 960);
  const std::string path = platform.PersistentDataPath();
  ASSERT_FALSE(path.empty());
  EXPECT_NE(path.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(path.rfind(dataHome.string(), 0), 0u) << path;
}

// A resized window (a turned phone) reports its new size from the next frame on, never inside one:
// a frame runs on one screen, the screen a recording writes for it.
TEST_F(SdlPlatformTest, AResizedWindowReportsItsSizeFromTheNextFrame) {
  SDL_SetWindowSize(platform.Window(), 960, 540);
  EXPECT_EQ(platform.ScreenWidth(), 540);
  EXPECT_EQ(platform.ScreenHeight(), 960);
  platform.BeginFrame();
  EXPECT_EQ(platform.ScreenWidth(), 960);
  EXPECT_EQ(platform.ScreenHeight(), 540);
  EXPECT_EQ(platform.SafeArea().width, 960);
  // The pointer maps through the new size.
  Push(Button(SDL_MOUSEBUTTONDOWN, 100, 200));
  platform.BeginFrame();
  EXPECT_EQ(platform.Pointer().position, Vec2(100, 540 - 200));
}

// A desktop window has no cut-outs: the safe-area rectangle is the whole window, anchors (0,0)-(1,1).
TEST_F(SdlPlatformTest, SafeAreaOfAWindowIsTheWholeWindow) {
  Scene scene(&platform);
  SceneObject* object = scene.CreateObject("Safe");
  object->AddComponent<RectTransform>();
  auto* fit = object->AddComponent<game::UiAdaptScreenSafeArea>();
  scene.RunFrame(1.0f / 60.0f);
  ASSERT_TRUE(fit->_rectTrans);
  EXPECT_EQ(fit->_rectTrans->AnchorMin(), Vec2(0, 0));
  EXPECT_EQ(fit->_rectTrans->AnchorMax(), Vec2(1, 1));
}

TEST_F(SdlPlatformTest, MouseIsThePrimaryPointerInPixelsFromTheBottomLeft) {
  Push(Button(SDL_MOUSEBUTTONDOWN, 100, 200));
  platform.BeginFrame();
  EXPECT_TRUE(platform.Pointer().held);
  EXPECT_TRUE(platform.Pointer().pressedThisFrame);
  EXPECT_EQ(platform.Pointer().position, Vec2(100, 960 - 200));
  EXPECT_EQ(platform.Pointer().delta, Vec2(0));

  // The frame's movement is the sum of its motion events; window y grows downwards.
  Push(Motion(105, 203, 5, 3));
  Push(Motion(112, 203, 7, 0));
  platform.BeginFrame();
  EXPECT_FALSE(platform.Pointer().pressedThisFrame);
  EXPECT_EQ(platform.Pointer().position, Vec2(112, 960 - 203));
  EXPECT_EQ(platform.Pointer().delta, Vec2(12, -3));
  EXPECT_FLOAT_EQ(platform.GetAxis("Mouse X"), 1.2f);

  platform.BeginFrame();
  EXPECT_EQ(platform.Pointer().delta, Vec2(0));
  EXPECT_TRUE(platform.Pointer().held);

  // Mouse events that SDL made up from touches are not a second pointer.
  Push(Button(SDL_MOUSEBUTTONUP, 50, 50, SDL_TOUCH_MOUSEID));
  platform.BeginFrame();
  EXPECT_TRUE(platform.Pointer().held);

  Push(Button(SDL_MOUSEBUTTONUP, 112, 203));
  platform.BeginFrame();
  EXPECT_FALSE(platform.Pointer().held);
  EXPECT_TRUE(platform.Pointer().releasedThisFrame);

  // A press and release inside one frame is still seen.
  Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
  Push(Button(SDL_MOUSEBUTTONUP, 10, 10));
  platform.BeginFrame();
  EXPECT_TRUE(platform.Pointer().pressedThisFrame);
  EXPECT_TRUE(platform.Pointer().releasedThisFrame);
  EXPECT_FALSE(platform.Pointer().held);
}

TEST_F(SdlPlatformTest, FirstTouchDrivesThePointer) {
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
  Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is ignored
  platform.BeginFrame();
  EXPECT_TRUE(platform.Pointer().held);
  EXPECT_EQ(platform.Pointer().position, Vec2(270, 720));
  Push(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f, -0.8f, -0.8f));
  Push(Finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f, 0.1f, 0.0f));
  platform.BeginFrame();
  EXPECT_NEAR(platform.Pointer().position.x, 324, 1e-3f);
  EXPECT_NEAR(platform.Pointer().delta.x, 54, 1e-3f);
  Push(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
  platform.BeginFrame();
  EXPECT_TRUE(platform.Pointer().held);
  Push(Finger(SDL_FINGERUP, 7, 0.6f, 0.25f));
  platform.BeginFrame();
  EXPECT_FALSE(platform.Pointer().held);
  EXPECT_TRUE(platform.Pointer().releasedThisFrame);
}

TEST_F(SdlPlatformTest, WheelIsTheFramesScrollInPixels) {
  auto wheel = [](float x, float y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.x = static_cast<Sint32>(x);
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return e;
  };
  // The frame's notches add up; the drawable is the window's size here, so a notch is kWheelNotchPoints pixels.
  Push(wheel(0, 1));
  Push(wheel(0, 2));
  Push(wheel(-1, 0));
  platform.BeginFrame();
  EXPECT_EQ(platform.Pointer().scroll, Vec2(-1, 3) * SdlPlatform::kWheelNotchPoints);
  EXPECT_FALSE(platform.Pointer().held) << "a wheel is no press";
  platform.BeginFrame();
  EXPECT_EQ(platform.Pointer().scroll, Vec2(0)) << "the wheel moves one frame only";
  Push(wheel(0, -0.5f));  // a touchpad's fraction of a notch
  platform.BeginFrame();
  EXPECT_FLOAT_EQ(platform.Pointer().scroll.y, -0.5f * SdlPlatform::kWheelNotchPoints);
  Push(wheel(0, 4, SDL_TOUCH_MOUSEID));  // made up by SDL from a touch: the finger already moves the pointer
  platform.BeginFrame();
  EXPECT_EQ(platform.Pointer().scroll, Vec2(0));
}

TEST_F(SdlPlatformTest, WheelOverAScrollViewMovesItsContent) {
  ComponentRegistry registry;
  RegisterUiComponents(registry);
  ResourceStore store{WB_ASSETS_DIR, registry};
  Scene scene{&platform};
  scene.AddSystem<UiInput>(scene);
  // A horizontal list filling the lower half of the screen, three screens wide.
  constexpr const char* kList = R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"View","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,0.5],"sizeDelta":[0,0]},
       {"type":"Image"},{"type":"ScrollRect","content":"Content","vertical":false}],
     "children":[{"name":"Content","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],
       "pivot":[0,0.5],"sizeDelta":[3240,0]}]}]}]})";
  auto tpl = ParseTemplate(Json::parse(kList), "mem/list", store);
  ASSERT_TRUE(tpl);
  SceneObject* root = tpl->Instantiate(scene);
  ASSERT_TRUE(root);
  auto* view = root->GetTransform().Find("View")->GetSceneObject().GetComponent<ScrollRect>();
  scene.RunFrame(1 / 60.f);
  ASSERT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0);

  auto scrollAt = [&](int x, int y, float notches) {
    Push(Motion(x, y, 0, 0));
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    Push(e);
    scene.RunFrame(1 / 60.f);
  };
  scrollAt(270, 200, 3);  // over the upper half: no view there
  EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0);
  scrollAt(270, 800, 3);
  const float once = view->HorizontalNormalizedPosition();
  EXPECT_GT(once, 0);
  scene.RunFrame(1 / 60.f);
  EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), once);
  scrollAt(270, 800, 3);
  EXPECT_NEAR(view->HorizontalNormalizedPosition(), 2 * once, 1e-4f);
  scrollAt(270, 800, -6);
  EXPECT_NEAR(view->HorizontalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(SdlPlatformTest, PauseResumeAndQuitReachTheListeners) {
  Push(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  Push(Window(SDL_WINDOWEVENT_MINIMIZED));
  platform.BeginFrame();
  EXPECT_TRUE(platform.Paused());
  Push(Window(SDL_WINDOWEVENT_RESTORED));  // still without focus
  platform.BeginFrame();
  EXPECT_TRUE(platform.Paused());
  Push(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
  platform.BeginFrame();
  EXPECT_FALSE(platform.Paused());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pause", "resume"}));

  // The phone's background notice pauses at once, inside the push, before any frame polls it.
  recorder.calls.clear();
  Push(Simple(SDL_APP_WILLENTERBACKGROUND));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pause"}));
  Push(Simple(SDL_APP_DIDENTERBACKGROUND));
  platform.BeginFrame();
  EXPECT_EQ(recorder.calls.size(), 1u);
  Push(Simple(SDL_APP_DIDENTERFOREGROUND));
  platform.BeginFrame();
  EXPECT_FALSE(platform.Paused());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pause", "resume"}));

  recorder.calls.clear();
  Push(Window(SDL_WINDOWEVENT_CLOSE));
  Push(Simple(SDL_QUIT));
  platform.BeginFrame();
  EXPECT_TRUE(platform.QuitRequested());
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"quit"}));
}

// Android sends the background notice from its activity thread while the game thread may be in a
// frame: the game thread saves when its frame is over (at the swap), and before the push returns.
TEST_F(SdlPlatformTest, ABackgroundNoticeFromAnotherThreadSavesBetweenFrames) {
  std::atomic<bool> inFrame{true};
  struct FrameWatcher {
    std::vector<bool> pausedInFrame;
    std::thread::id thread;
  } watcher;
  const Callback<bool> watch = [&](bool paused) {
    if (paused) watcher.pausedInFrame.push_back(inFrame.load());
    watcher.thread = std::this_thread::get_id();
  };
  platform.onPause.Subscribe(watch);
  platform.BeginFrame();
  std::atomic<bool> pushed{false};
  std::thread phone([&] {
    Push(Simple(SDL_APP_WILLENTERBACKGROUND));
    pushed = true;
  });
  // Handshake: the notice is inside the watch, waiting for the frame to end.
  const auto giveUp = std::chrono::steady_clock::now() + SdlPlatform::kLastNoticeWait / 2;
  while (!platform.NoticeWaiting() && !pushed.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_TRUE(platform.NoticeWaiting()) << "the notice never reached the watch";
  EXPECT_FALSE(pushed.load()) << "the notice went ahead while the frame was running";
  inFrame = false;
  platform.Present();
  const std::thread::id phoneThread = phone.get_id();
  phone.join();
  EXPECT_TRUE(pushed.load());
  EXPECT_EQ(watcher.pausedInFrame, std::vector<bool>{false});
  EXPECT_EQ(watcher.thread, std::this_thread::get_id());
  EXPECT_NE(watcher.thread, phoneThread);
  EXPECT_TRUE(platform.Paused());
  // The notice also sits in the queue: polling it on the game thread pauses nothing twice.
  platform.BeginFrame();
  EXPECT_EQ(watcher.pausedInFrame.size(), 1u);
  platform.onPause.Unsubscribe(watch);
}

// The game thread pushing an event of its own (the smoke test's input, the quit at the end of a run)
// while a notice from another thread waits inside SDL's watch: SDL runs watches under its lock, so a
// push that kept the game's state would wait for the notice and the notice for the state until the
// notice gave up unsaved. The push lets the state go: the notice is served and the push goes through.
TEST_F(SdlPlatformTest, AnEventPushedDuringANoticeFromAnotherThreadLetsTheNoticeSave) {
  int pauses = 0;
  const Callback<bool> watch = [&](bool paused) { pauses += paused ? 1 : 0; };
  platform.onPause.Subscribe(watch);
  platform.BeginFrame();
  std::thread phone([&] { Push(Simple(SDL_APP_WILLENTERBACKGROUND)); });
  const auto giveUp = std::chrono::steady_clock::now() + SdlPlatform::kLastNoticeWait / 2;
  while (!platform.NoticeWaiting() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  EXPECT_TRUE(platform.NoticeWaiting()) << "the notice never reached the watch";
  EXPECT_TRUE(platform.PushEvent(Simple(SDL_USEREVENT)));
  phone.join();
  EXPECT_EQ(pauses, 1);
  EXPECT_TRUE(platform.Paused());
  platform.onPause.Unsubscribe(watch);
}

TEST(SdlPlatformNoDisplay, FailsWithAClearMessage) {
  // SDL's fallback driver, not asked for by name, is no display at all.
  unsetenv("SDL_VIDEODRIVER");
  const char* display = std::getenv("DISPLAY");
  if (display && *display) GTEST_SKIP() << "a display is present";
  setenv("SDL_VIDEODRIVER", "x11", 1);  // without DISPLAY there is none
  SdlPlatform platform;
  EXPECT_FALSE(platform.Init());
  EXPECT_NE(platform.Error().find("Cannot open a display"), std::string::npos) << platform.Error();
  unsetenv("SDL_VIDEODRIVER");
  SdlPlatform fallback;
  EXPECT_FALSE(fallback.Init());
  EXPECT_NE(fallback.Error().find("Cannot open a display"), std::string::npos) << fallback.Error();
}

}  // namespace
