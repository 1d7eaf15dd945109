/*
 * Folds a frame's events into the pointer: press and release flags stick, movement and scroll add
 * up, the last position wins. BeginFrame must come first, or the previous frame's sums carry over.
 */
#include "engine/platform/PointerEvents.h"

namespace engine::pointer_events {

void BeginFrame(PointerState& pointer) {
  pointer.pressedThisFrame = pointer.releasedThisFrame = false;
  pointer.delta = Vec2(0);
  pointer.scroll = Vec2(0);
}

void Down(PointerState& pointer, const Vec2& at) {
  // A second down while held only moves the pointer.
  if (!pointer.held) {
    pointer.pressedThisFrame = true;
    pointer.delta = Vec2(0);  // the jump to where the finger lands is no movement
  }
  pointer.held = true;
  pointer.position = at;
}

void Up(PointerState& pointer, const Vec2& at) {
  if (pointer.held) pointer.releasedThisFrame = true;
  pointer.held = false;
  pointer.position = at;
}

void Move(PointerState& pointer, const Vec2& to, const Vec2& delta) {
  pointer.position = to;
  pointer.delta += delta;
}

void Scroll(PointerState& pointer, const Vec2& amount) { pointer.scroll += amount; }

}  // namespace engine::pointer_events
