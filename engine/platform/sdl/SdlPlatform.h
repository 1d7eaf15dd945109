#pragma once
#include <cstdint>
#include <string>

#include "engine/platform/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct SdlPlatformParams {
  std::string title = "Waybound";
  int width = 540;  // window size in points; portrait
  int height = 960;
  bool resizable = true;
  bool vsync = true;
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
  int NativeWidth() const override;
  int NativeHeight() const override;
  const PointerState& Pointer() const override { return pointer; }
  std::string PersistentDataPath() const override { return dataPath; }

  // Drains the window system's events: pointer, resize, pause, resume, quit.
  void BeginFrame() override;
  // Shows the frame and waits out the rest of the frame time when vsync does not pace it.
  void Present();
  // Seconds since the previous call (the first call: one target frame), at most 0.1 s so a stall or a
  // debugger break does not make the game jump.
  float NextFrameTime();

  // The pointer's scroll is in drawable pixels: one wheel notch moves this many window points (a line
  // of text), so scroll views move by the same amount on any display density.
  static constexpr float kWheelNotchPoints = 40;

  bool QuitRequested() const { return quitRequested; }
  bool Paused() const { return paused; }
  bool VsyncActive() const { return vsync; }
  SDL_Window* Window() const { return window; }

 private:
  static int EventWatch(void* self, SDL_Event* event);
#ifdef __EMSCRIPTEN__
  static void PageHidden(void* self);
#endif
  void Handle(const SDL_Event& event);
  void UpdateDrawableSize();
  void SetPaused(bool value);
  void RequestQuit();
  Vec2 ToPixels(float windowX, float windowY) const;
  void PointerDown(const Vec2& p);
  void PointerUp(const Vec2& p);
  void PointerMove(const Vec2& p, const Vec2& delta);

  SDL_Window* window = nullptr;
  void* context = nullptr;
  bool sdlStarted = false;
  std::string error;
  std::string dataPath;
  int drawableWidth = 0, drawableHeight = 0;
  int windowWidth = 1, windowHeight = 1;
  PointerState pointer;
  int64_t activeFinger = -1;  // the touch that drives the pointer, -1 when none
  bool minimised = false, focusLost = false, background = false;
  bool paused = false;
  bool quitRequested = false, quitNotified = false;
  bool vsync = false;
  int refreshRate = 0;
  bool framesTimed = false;
  uint64_t lastFrameCounter = 0;
  uint64_t nextPresentCounter = 0;
};

}  // namespace engine
