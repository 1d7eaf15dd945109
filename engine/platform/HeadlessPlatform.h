#pragma once
#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace engine {

// No window, no GL, no audio device: a settable screen, a scripted primary pointer and a data folder
// chosen by the caller. Tests and the command-line tool run the real game on it.
class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(std::string dataFolder = {}, int width = 1080, int height = 1920);

  int ScreenWidth() const override { return width; }
  int ScreenHeight() const override { return height; }
  // The whole screen unless a test sets a cut-out.
  ScreenRect SafeArea() const override;
  void SetSafeArea(const ScreenRect& area) { safeArea = area; hasSafeArea = true; }
  void SetScreenSize(int newWidth, int newHeight);

  const PointerState& Pointer() const override { return pointer; }
  // The pointer as it will be seen from the next frame on.
  void SetPointer(bool held, const Vec2& position);
  void SetPointerPosition(const Vec2& position) { SetPointer(nextHeld, position); }
  void SetPointerHeld(bool held) { SetPointer(held, nextPosition); }
  // Scroll-wheel movement reported in the next frame only.
  void AddScroll(const Vec2& amount) { nextScroll += amount; }
  // A press and release that both land inside the next frame, as a quick tap on a real device does.
  void TapWithinNextFrame(const Vec2& position) {
    SetPointer(false, position);
    nextTap = true;
  }

  // A device event as the window received it, carried out in the next frame's input the way the
  // window carries out its events. While a frame has events, what SetPointer asked is not used.
  struct PointerEvent {
    enum class Kind { Down, Move, Up, Scroll };
    Kind kind = Kind::Move;
    Vec2 at{0, 0};     // the point of a down, a move or an up; the amount of a scroll
    Vec2 delta{0, 0};  // the movement a move reports
  };
  void QueuePointerEvent(const PointerEvent& event) { events.push_back(event); }

  void BeginFrame() override;
  std::string PersistentDataPath() const override { return dataFolder; }
  void SetPersistentDataPath(std::string folder) { dataFolder = std::move(folder); }

 private:
  std::string dataFolder;
  int width;
  int height;
  PointerState pointer;
  bool nextHeld = false;
  Vec2 nextPosition{0, 0};
  Vec2 nextScroll{0, 0};
  bool nextTap = false;
  std::vector<PointerEvent> events;
  ScreenRect safeArea;
  bool hasSafeArea = false;
};

}  // namespace engine
