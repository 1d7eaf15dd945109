#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"
#include "engine/platform/PointerEvents.h"
#include "engine/platform/sdl/DisplayProbe.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebPage.h"
#endif

namespace engine {

SdlPlatform::~SdlPlatform() {
  // Removing the watch takes SDL's watch lock, which a notice on another thread holds while it waits
  // for the state: serve it and let the state go first. SDL runs watches under that lock, so none is
  // still running once the removal returns.
  ServeNotice();
  ReleaseState();
  if (sdlStarted) SDL_DelEventWatch(&SdlPlatform::EventWatch, this);
#ifdef __EMSCRIPTEN__
  web::OnPageHide(nullptr, nullptr);
#endif
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
  if (sdlStarted) SDL_Quit();
}

bool SdlPlatform::Init(const SdlPlatformParams& params) {
  if (sdlStarted) {
    ProgrammerError("SdlPlatform: Init called twice; the first window stays");
    return window != nullptr && error.empty();
  }
  auto fail = [&](std::string message) {
    error = std::move(message);
    Log::Error(error);
    return false;
  };
  // Touch drives the pointer through finger events; mouse events synthesised from touch are ignored.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
#if defined(__linux__) && !defined(__ANDROID__)
  // Without a runtime folder no Wayland compositor can be reached, and libwayland would print its
  // own complaint before ours: leave Wayland out of the drivers SDL tries (an explicit
  // SDL_VIDEODRIVER still wins over this default).
  const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if ((!runtime || !*runtime) && !(wayland && wayland[0] == '/'))
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen", SDL_HINT_DEFAULT);
#endif
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("Cannot open a display: ") + SDL_GetError() + " (set DISPLAY, or run under Xvfb)");
  sdlStarted = true;
  // SDL falls back to its offscreen driver when no display answers; a game window nobody can see is a
  // failure unless that driver was asked for by name.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "offscreen") == 0 && !(wanted && std::strcmp(wanted, "offscreen") == 0))
    return fail("Cannot open a display: no window system answered (set DISPLAY, or run under Xvfb)");
  gameThread = std::this_thread::get_id();
  HoldState();
  SDL_AddEventWatch(&SdlPlatform::EventWatch, this);
#ifdef __EMSCRIPTEN__
  web::OnPageHide(&SdlPlatform::PageHidden, this);
#endif

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (params.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // With multisampling first; a display that has no such visual refuses the window or the context.
  int firstSamples = std::max(0, params.msaaSamples);
  // A window (a canvas) keeps the samples it was made with, so software is told apart before it is made
  // where that can be done: one window and one context, not a multisampled pair thrown away.
#ifdef __EMSCRIPTEN__
  if (firstSamples > 0 && !params.msaaOnSoftware && SoftwareRasteriser()) firstSamples = 0;
#else
  if (firstSamples > 0 && !params.msaaOnSoftware && DisplayIsSoftwareOnly()) firstSamples = 0;
#endif
  for (const int samples : {firstSamples, 0}) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, params.width,
                              params.height, flags);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (samples == 0) break;
    if (context && (params.msaaOnSoftware || !SoftwareRasteriser())) break;
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
  }
  if (!window) return fail(std::string("Cannot create the window: ") + SDL_GetError());
  if (!context) return fail(std::string("No OpenGL ES 3.0 context: ") + SDL_GetError());
  if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &msaaSamples) != 0) msaaSamples = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || std::strncmp(version, "OpenGL ES 3", 11) != 0)
    return fail(std::string("No OpenGL ES 3.0 context: the driver offers ") + (version ? version : "nothing"));

  vsync = params.vsync && SDL_GL_SetSwapInterval(1) == 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) refreshRate = mode.refresh_rate;
  UpdateDrawableSize();

#ifdef __EMSCRIPTEN__
  // The page mounts this folder on IndexedDB before the game starts (SDL's pref path would be memory only).
  dataPath = web::kPersistentFolder;
#else
  if (char* pref = SDL_GetPrefPath(params.organisation.c_str(), params.application.c_str())) {
    dataPath = pref;
    SDL_free(pref);
    while (!dataPath.empty() && (dataPath.back() == '/' || dataPath.back() == '\\')) dataPath.pop_back();
  } else {
    Log::Error(std::string("SdlPlatform: no persistent data folder: ") + SDL_GetError());
  }
#endif
#ifdef __EMSCRIPTEN__
  const std::string unmasked = web::UnmaskedRenderer();
  const char* gpu = unmasked.empty() ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : unmasked.c_str();
#else
  const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
#endif
  Log::Info(std::string("SdlPlatform: ") + SDL_GetCurrentVideoDriver() + ", " + version + ", " + (gpu ? gpu : "?") +
            ", drawable " + std::to_string(drawableWidth) + " x " + std::to_string(drawableHeight) +
            (vsync ? ", vsync" : ", no vsync (frame limiter)") +
            (msaaSamples > 0 ? ", " + std::to_string(msaaSamples) + "x MSAA" : ", no MSAA"));
  return true;
}

bool SdlPlatform::SoftwareRasteriser() {
#ifdef __EMSCRIPTEN__
  const std::string unmasked = web::UnmaskedRenderer();
  const char* gpu = unmasked.c_str();
#else
  const char* gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!gpu) return false;
#endif
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (std::strstr(gpu, name)) return true;
  return false;
}

ScreenRect SdlPlatform::SafeArea() const {
#ifdef __EMSCRIPTEN__
  // The page's insets are CSS pixels, as the window's size is.
  const web::Insets in = web::SafeAreaInsets();
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
  const float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
  const float left = std::min(in.left * sx, static_cast<float>(drawableWidth));
  const float bottom = std::min(in.bottom * sy, static_cast<float>(drawableHeight));
  return {left, bottom, std::max(0.0f, static_cast<float>(drawableWidth) - left - in.right * sx),
          std::max(0.0f, static_cast<float>(drawableHeight) - bottom - in.top * sy)};
#else
  // SDL 2.26 exposes no safe-area insets; the whole drawable is safe.
  return {0, 0, static_cast<float>(drawableWidth), static_cast<float>(drawableHeight)};
#endif
}

void SdlPlatform::UpdateDrawableSize() {
  if (!window) return;
  SDL_GetWindowSize(window, &windowWidth, &windowHeight);
  SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
  windowWidth = std::max(1, windowWidth);
  windowHeight = std::max(1, windowHeight);
}

Vec2 SdlPlatform::ToPixels(float x, float y) const {
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
  const float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
  return Vec2(x * sx, static_cast<float>(drawableHeight) - y * sy);
}

void SdlPlatform::BeginFrame() {
  pointer_events::BeginFrame(pointer);
  // Pumping pushes events, which waits on SDL's watch lock; a watch on another thread holds that while
  // it waits for the state: serve it, and let go of the state meanwhile.
  ServeNotice();
  ReleaseState();
  SDL_PumpEvents();
  HoldState();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
}

bool SdlPlatform::PushEvent(SDL_Event event) {
  ServeNotice();
  ReleaseState();
  const bool pushed = SDL_PushEvent(&event) == 1;
  HoldState();
  return pushed;
}

bool SdlPlatform::NoticeWaiting() {
  std::lock_guard lock(stateMutex);
  return noticesWaiting > 0;
}

void SdlPlatform::HoldState() {
  std::unique_lock lock(stateMutex);
  stateChanged.wait(lock, [this] { return noticesWaiting == 0; });
  stateHeld = true;
}

void SdlPlatform::ServeNotice() {
  {
    std::lock_guard lock(stateMutex);
    if (!pendingNotice) return;
    LastNotice(pendingNotice);
    pendingNotice = 0;
  }
  stateChanged.notify_all();
}

void SdlPlatform::ReleaseState() {
  {
    std::lock_guard lock(stateMutex);
    stateHeld = false;
  }
  stateChanged.notify_all();
}

void SdlPlatform::Handle(const SDL_Event& e) {
  const float sx = static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
  const float sy = static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
  switch (e.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateDrawableSize();
          break;
        // Some window managers only hide a minimised window.
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: minimised = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
#ifndef __EMSCRIPTEN__
        // A page loses focus to its own address bar; only its being hidden pauses the game.
        case SDL_WINDOWEVENT_FOCUS_LOST: focusLost = true; break;
#endif
        case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost = false; break;
        case SDL_WINDOWEVENT_CLOSE: RequestQuit(); break;
        default: break;
      }
      SetPaused(minimised || focusLost || background);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      background = false;
      SetPaused(minimised || focusLost || background);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        pointer_events::Down(pointer, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        pointer_events::Up(pointer, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointer_events::Move(pointer, ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                    Vec2(static_cast<float>(e.motion.xrel) * sx, -static_cast<float>(e.motion.yrel) * sy));
      break;
    case SDL_MOUSEWHEEL:
      if (e.wheel.which != SDL_TOUCH_MOUSEID) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
        const Vec2 notches(e.wheel.preciseX, e.wheel.preciseY);
#else
        const Vec2 notches(static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y));
#endif
        // Left as SDL gives it: with "natural" scrolling set in the system it is already reversed, as the
        // player expects of every scroll view.
        pointer_events::Scroll(pointer, Vec2(notches.x * kWheelNotchPoints * sx, notches.y * kWheelNotchPoints * sy));
      }
      break;
    case SDL_FINGERDOWN:
      if (activeFinger < 0) {
        activeFinger = e.tfinger.fingerId;
        pointer_events::Down(pointer, Vec2(e.tfinger.x * static_cast<float>(drawableWidth), (1 - e.tfinger.y) * static_cast<float>(drawableHeight)));
      }
      break;
    case SDL_FINGERUP:
      if (e.tfinger.fingerId == activeFinger) {
        activeFinger = -1;
        pointer_events::Up(pointer, Vec2(e.tfinger.x * static_cast<float>(drawableWidth), (1 - e.tfinger.y) * static_cast<float>(drawableHeight)));
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.fingerId == activeFinger)
        pointer_events::Move(pointer, Vec2(e.tfinger.x * static_cast<float>(drawableWidth), (1 - e.tfinger.y) * static_cast<float>(drawableHeight)),
                    Vec2(e.tfinger.dx * static_cast<float>(drawableWidth), -e.tfinger.dy * static_cast<float>(drawableHeight)));
      break;
    default:
      break;
  }
}

int SdlPlatform::EventWatch(void* self, SDL_Event* event) {
  // The phone may give no time after these: save (pause) and quit before the push returns, not at the
  // next poll. Android sends them from its activity thread: the save must then wait until the game
  // thread is between frames, so that it never reads the game while a frame changes it.
  auto* platform = static_cast<SdlPlatform*>(self);
#ifdef __EMSCRIPTEN__
  // A hidden page gets no more frames until it is shown again: pause (and save) inside the
  // browser's visibilitychange, not at the next poll. The page has one thread.
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_HIDDEN) {
    platform->minimised = true;
    platform->SetPaused(true);
  } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN) {
    platform->minimised = false;
    platform->background = false;
    platform->SetPaused(platform->focusLost);
  }
#endif
  if (event->type != SDL_APP_WILLENTERBACKGROUND && event->type != SDL_APP_TERMINATING) return 1;
  if (std::this_thread::get_id() == platform->gameThread) {
    platform->LastNotice(event->type);
    return 1;
  }
  {
    std::unique_lock lock(platform->stateMutex);
    ++platform->noticesWaiting;
    const auto deadline = std::chrono::steady_clock::now() + kLastNoticeWait;
    bool served = platform->stateChanged.wait_until(lock, deadline, [platform] { return platform->pendingNotice == 0; });
    if (served) {
      platform->pendingNotice = event->type;
      // The game thread serves it at the end of its frame; if it is between frames already (swapping,
      // pumping), the save runs here, with the game thread kept out until it is done.
      served = platform->stateChanged.wait_until(
          lock, deadline, [platform] { return platform->pendingNotice == 0 || !platform->stateHeld; });
      if (served && platform->pendingNotice) {
        platform->LastNotice(platform->pendingNotice);
        platform->pendingNotice = 0;
      }
    }
    if (!served) {
      platform->pendingNotice = 0;
      SDL_Log("waybound: the game thread did not leave its frame in time; the progress is not saved");
    }
    --platform->noticesWaiting;
  }
  platform->stateChanged.notify_all();
  return 1;
}

void SdlPlatform::LastNotice(uint32_t type) {
  if (type == SDL_APP_WILLENTERBACKGROUND) {
    background = true;
    SetPaused(true);
  } else {
    RequestQuit();
  }
}

#ifdef __EMSCRIPTEN__
void SdlPlatform::PageHidden(void* self) {
  auto* platform = static_cast<SdlPlatform*>(self);
  platform->background = true;
  platform->SetPaused(true);
}
#endif

void SdlPlatform::SetPaused(bool value) {
  if (value == paused) return;
  paused = value;
  NotifyPause(paused);
#ifdef __EMSCRIPTEN__
  if (paused) web::FlushSaves();
#endif
}

void SdlPlatform::RequestQuit() {
  quitRequested = true;
  if (quitNotified) return;
  quitNotified = true;
  NotifyQuit();
#ifdef __EMSCRIPTEN__
  web::FlushSaves();
#endif
}

float SdlPlatform::NextFrameTime() {
  const uint64_t now = SDL_GetPerformanceCounter();
  if (!framesTimed) {
    // Start-up (window, shaders, the first scene) is no game time.
    framesTimed = true;
    lastFrameCounter = now;
    return 1.0f / static_cast<float>(TargetFrameRate() > 0 ? TargetFrameRate() : 60);
  }
  const double seconds = static_cast<double>(now - lastFrameCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
  lastFrameCounter = now;
  // Frames caught up after a slow one may come quicker than the fastest rate; each still counts as one.
  return static_cast<float>(std::clamp(seconds, kMinFrameSeconds, kMaxFrameSeconds));
}

void SdlPlatform::Present() {
  if (!window) return;
#ifdef __EMSCRIPTEN__
  SDL_GL_SwapWindow(window);
  return;  // the browser paces the frames (requestAnimationFrame)
#endif
  const int target = TargetFrameRate() > 0 ? TargetFrameRate() : 60;
  // Vsync paces a display at or below the target; otherwise sleep out the rest of the frame. A hidden
  // window may not wait for vsync at all, so a paused one is always limited.
  const bool vsyncPaces = vsync && !paused && refreshRate > 0 && refreshRate <= target + 1;
  // Swapping may wait on the phone's activity lock, held by a notice that waits for the state.
  ServeNotice();
  ReleaseState();
  struct Rehold {
    SdlPlatform& platform;
    ~Rehold() { platform.HoldState(); }
  } rehold{*this};
  SDL_GL_SwapWindow(window);
  if (vsyncPaces) return;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / static_cast<uint64_t>(target);
  uint64_t now = SDL_GetPerformanceCounter();
  if (nextPresentCounter == 0 || now > nextPresentCounter + period) nextPresentCounter = now;  // after a stall
  while (now < nextPresentCounter) {
    const uint64_t ms = (nextPresentCounter - now) * 1000 / frequency;
    if (ms > 1) SDL_Delay(static_cast<Uint32>(ms - 1));
    now = SDL_GetPerformanceCounter();
  }
  nextPresentCounter += period;
}

}  // namespace engine
