#pragma once
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Multicast.h"

namespace engine {

struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;  // pixels, origin bottom-left
};

// The primary pointer (mouse or first touch) as the game sees it during one frame.
struct PointerState {
  bool held = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  Vec2 position{0, 0};  // pixels, origin bottom-left
  Vec2 delta{0, 0};     // pixels moved since the previous frame
  Vec2 scroll{0, 0};    // scroll-wheel movement this frame (positive y: wheel up)
};

// What the game needs of the device: screen, pointer, frame pacing, storage, lifecycle. The windowed
// application implements it on SDL2; the headless one for tests and the command-line tool.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual ScreenRect SafeArea() const = 0;
  // The size the safe area is a part of: the window's drawable (a phone's full-screen window is its
  // display; a desktop window is not, and its safe area is the window).
  virtual int NativeWidth() const { return ScreenWidth(); }
  virtual int NativeHeight() const { return ScreenHeight(); }

  virtual const PointerState& Pointer() const = 0;
  // "Mouse X" and "Mouse Y": pointer movement this frame in the input system's units
  // (pixels × 0.1, the desktop mouse sensitivity); any other name reads 0.
  float GetAxis(std::string_view name) const;

  // A frame of the clock lasts at least one frame at the highest rate a window runs, and at most
  // kMaxFrameSeconds (a stall steps the game no further), so a recorded frame time lies between them.
  static constexpr int kMaxFramesPerSecond = 1000;
  static constexpr double kMinFrameSeconds = 1.0 / kMaxFramesPerSecond;
  static constexpr double kMaxFrameSeconds = 0.1;

  // Called by the frame loop before anything else in a frame.
  virtual void BeginFrame() {}
  virtual void SetTargetFrameRate(int framesPerSecond) { targetFrameRate = framesPerSecond; }
  int TargetFrameRate() const { return targetFrameRate; }

  // Per-installation writable folder, without a trailing separator.
  virtual std::string PersistentDataPath() const = 0;

  // Lifecycle notices that reach the game (it saves on pause and quit): onPause gets true when the
  // application goes to the background, false when it comes back.
  Multicast<bool> onPause;
  Multicast<> onQuit;
  // Delivered by the application.
  void NotifyPause(bool paused) { onPause.Invoke(paused); }
  void NotifyQuit() { onQuit.Invoke(); }

 protected:
  int targetFrameRate = -1;
};

}  // namespace engine
