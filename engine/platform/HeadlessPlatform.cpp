/*
 * Turns input scripted by the caller into the pointer state of a frame. The setters only store
 * what is to come, and BeginFrame publishes it: queued events are replayed through pointer_events;
 * without any, the stored held flag and position are compared with the last frame's to find
 * presses, releases and movement. BeginFrame therefore has to run after the scripting and before
 * the pointer is read.
 */
#include "engine/platform/HeadlessPlatform.h"

#include "engine/core/Log.h"
#include "engine/platform/PointerEvents.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(std::string folder, int w, int h) : dataFolder(std::move(folder)), width(w), height(h) {
  SetScreenSize(w, h);
}

void HeadlessPlatform::SetScreenSize(int newWidth, int newHeight) {
  if (newWidth <= 0 || newHeight <= 0) {
    Log::Error("HeadlessPlatform: screen size " + std::to_string(newWidth) + " x " + std::to_string(newHeight) +
               " is not positive; keeping " + std::to_string(width) + " x " + std::to_string(height));
    return;
  }
  width = newWidth;
  height = newHeight;
}

ScreenRect HeadlessPlatform::SafeArea() const {
  if (hasSafeArea) return safeArea;
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void HeadlessPlatform::SetPointer(bool held, const Vec2& position) {
  nextHeld = held;
  nextPosition = position;
}

void HeadlessPlatform::BeginFrame() {
  if (!events.empty()) {
    pointer_events::BeginFrame(pointer);
    for (const PointerEvent& e : events) {
      switch (e.kind) {
        case PointerEvent::Kind::Down: pointer_events::Down(pointer, e.at); break;
        case PointerEvent::Kind::Move: pointer_events::Move(pointer, e.at, e.delta); break;
        case PointerEvent::Kind::Up: pointer_events::Up(pointer, e.at); break;
        case PointerEvent::Kind::Scroll: pointer_events::Scroll(pointer, e.at); break;
      }
    }
    events.clear();
    // Later frames without events go on from where the events left the pointer.
    nextHeld = pointer.held;
    nextPosition = pointer.position;
    // A scroll or tap scripted beside the events is dropped, not carried into a later frame.
    nextScroll = Vec2(0);
    nextTap = false;
    return;
  }
  const bool wasHeld = pointer.held;
  // A tap on a pointer that is up gives press and release in one frame; on one already held, only
  // the release.
  pointer.pressedThisFrame = (nextHeld && !wasHeld) || (nextTap && !wasHeld);
  pointer.releasedThisFrame = (!nextHeld && wasHeld) || nextTap;
  nextTap = false;
  // A fresh press starts where the finger lands: no movement is reported for the jump to it.
  pointer.delta = pointer.pressedThisFrame ? Vec2(0) : nextPosition - pointer.position;
  pointer.position = nextPosition;
  pointer.scroll = nextScroll;
  nextScroll = Vec2(0);
  pointer.held = nextHeld;
}

}  // namespace engine
