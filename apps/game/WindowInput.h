#pragma once
#include <SDL.h>

#include "engine/core/Math.h"

namespace engine {
class RectTransform;
class SdlPlatform;
}  // namespace engine
namespace game {
struct GameContext;
}

namespace wbapp {

// Screen pixels (origin bottom-left) to SDL window coordinates (points, origin top-left).
engine::Vec2 ToWindow(const engine::SdlPlatform& platform, const engine::Vec2& pixel);
// Queues a mouse event of the left button at a screen pixel; previous gives a motion its movement.
void PushMouse(engine::SdlPlatform& platform, Uint32 type, const engine::Vec2& pixel, const engine::Vec2& previous);
engine::Vec2 CentreOf(const engine::RectTransform& rect);
// Moves onto the start window's start button and presses it (the caller releases it later at the
// same point, given back in at); false when there is no start button.
bool PressStart(engine::SdlPlatform& platform, const game::GameContext& game, engine::Vec2& at);

}  // namespace wbapp
