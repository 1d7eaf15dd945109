#pragma once
#include "engine/core/Platform.h"

namespace engine {

// What each device event of a frame does to the primary pointer. The window's event loop and the
// replay of a recorded window carry out the same events through these, so both frames see the same
// pointer, bit for bit.
namespace pointer_events {

// A new frame: nothing pressed, released, moved or scrolled yet; held and position carry over.
void BeginFrame(PointerState& pointer);
void Down(PointerState& pointer, const Vec2& at);
void Up(PointerState& pointer, const Vec2& at);
// delta is what the device says it moved, which need not be the difference of the positions.
void Move(PointerState& pointer, const Vec2& to, const Vec2& delta);
void Scroll(PointerState& pointer, const Vec2& amount);

}  // namespace pointer_events
}  // namespace engine
