#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct SdlPlatformParams {
  std::string title = "Waybound";
  int width = 540;  // window size in points; portrait
  int height = 960;
  bool resizable = true;
  bool vsync = true;
  // Multisample anti-aliasing: samples per pixel asked of the context (0: none). A context that cannot
  // give them is opened without, so the game always gets a window. A software rasteriser (Mesa's
  // llvmpipe under Xvfb, SwiftShader) pays for every sample on the CPU: it gets none unless asked.
  int msaaSamples = 4;
  bool msaaOnSoftware = false;
  // SDL_GetPrefPath's organisation and application names.
  std::string organisation = "Waybound";
  std::string application = "Waybound";
};

// The windowed application on SDL2: a window with an OpenGL ES 3.0 context, mouse and touch as one
// primary pointer, pause and quit from the window system and the phone's lifecycle, frame pacing at
// the target frame rate, and SDL's pref path as the persistent folder. Screen sizes are drawable
// pixels (high-DPI displays give more pixels than points).
class SdlPlatform final : public Platform {
 public:
  SdlPlatform() = default;
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window and the GL context. False, after one clear message in the log and in Error(),
  // when there is no display or no OpenGL ES 3.0 context; the caller exits non-zero.
  bool Init(const SdlPlatformParams& params = {});
  const std::string& Error() const { return error; }

  int ScreenWidth() const override { return drawableWidth; }
  int ScreenHeight() const override { return drawableHeight; }
  ScreenRect SafeArea() const override;
  const PointerState& Pointer() const override { return pointer; }
  std::string PersistentDataPath() const override { return dataPath; }

  // Drains the window system's events: pointer, resize, pause, resume, quit.
  void BeginFrame() override;
  // Shows the frame and waits out the rest of the frame time when vsync does not pace it.
  void Present();
  // Puts event in the window system's queue from the game thread (the smoke test's input, the quit at
  // the end of a run). SDL runs the event watches under its own lock as it pushes, and a notice from
  // another thread holds that lock while it waits for the game's state: the state is let go meanwhile,
  // so neither waits for the other. False when SDL refused the event.
  bool PushEvent(SDL_Event event);
  // Whether a notice from another thread is waiting for the game thread to leave its frame.
  bool NoticeWaiting();

  // How long a phone's last notice (going to the background, terminating), when it comes on another
  // thread, waits for the game thread to leave its frame before the save is given up: below the time
  // an Android activity callback may take.
  static constexpr std::chrono::milliseconds kLastNoticeWait{2000};
  // Seconds since the previous call (the first call: one target frame), at most 0.1 s so a stall or a
  // debugger break does not make the game jump.
  float NextFrameTime();

  // The pointer's scroll is in drawable pixels: one wheel notch moves this many window points (a line
  // of text), so scroll views move by the same amount on any display density.
  static constexpr float kWheelNotchPoints = 40;

  // Samples per pixel the context gave (0 without multisampling).
  int MsaaSamples() const { return msaaSamples; }
  bool QuitRequested() const { return quitRequested; }
  bool Paused() const { return paused; }
  bool VsyncActive() const { return vsync; }
  SDL_Window* Window() const { return window; }

 private:
  static int EventWatch(void* self, SDL_Event* event);
  void LastNotice(uint32_t type);
  void HoldState();
  void ReleaseState();
  void ServeNotice();
#ifdef __EMSCRIPTEN__
  static void PageHidden(void* self);
#endif
  void Handle(const SDL_Event& event);
  void UpdateDrawableSize();
  void SetPaused(bool value);
  void RequestQuit();
  Vec2 ToPixels(float windowX, float windowY) const;

  // The game's state is the game thread's while it holds it: from the end of one Present to the swap
  // of the next, except while SDL pumps events. A notice from another thread is served by the game
  // thread before it lets go of the state; if the game thread has let go already, by the notice's
  // own thread, and the game thread waits for it before it takes the state back.
  std::mutex stateMutex;
  std::condition_variable stateChanged;
  bool stateHeld = false;       // under stateMutex
  int noticesWaiting = 0;       // under stateMutex
  uint32_t pendingNotice = 0;   // under stateMutex; the SDL event type, 0 for none
  std::thread::id gameThread;

  SDL_Window* window = nullptr;
  void* context = nullptr;
  bool sdlStarted = false;
  std::string error;
  std::string dataPath;
  // The current context rasterises on the CPU.
  static bool SoftwareRasteriser();
  int drawableWidth = 0, drawableHeight = 0;
  int windowWidth = 1, windowHeight = 1;
  PointerState pointer;
  int64_t activeFinger = -1;  // the touch that drives the pointer, -1 when none
  bool minimised = false, focusLost = false, background = false;
  bool paused = false;
  bool quitRequested = false, quitNotified = false;
  bool vsync = false;
  int msaaSamples = 0;
  int refreshRate = 0;
  bool framesTimed = false;
  uint64_t lastFrameCounter = 0;
  uint64_t nextPresentCounter = 0;
};

}  // namespace engine
