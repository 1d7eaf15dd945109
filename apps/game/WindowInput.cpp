/*
 * Feeds scripted mouse input to the game as SDL events pushed through the platform. PressStart
 * looks up the button, takes its centre with CentreOf and queues a motion and then a press there;
 * PushMouse converts both of its points with ToWindow before filling in the event. Nothing is kept
 * between calls, so the caller holds the point that a later motion or release needs.
 */
#include "apps/game/WindowInput.h"

#include "engine/core/Transform.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/ui/RectTransform.h"
#include "game/shell/GameContext.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace wbapp {

using engine::Vec2;
using engine::Vec3;

Vec2 ToWindow(const engine::SdlPlatform& platform, const Vec2& pixel) {
  int w = 1, h = 1;
  SDL_GetWindowSize(platform.Window(), &w, &h);
  const float sx = static_cast<float>(w) / static_cast<float>(platform.ScreenWidth());
  const float sy = static_cast<float>(h) / static_cast<float>(platform.ScreenHeight());
  // The y axis is flipped in pixels before scaling: with a 540 x 960 window over a 1080 x 1920
  // screen, pixel (200, 1720) becomes (100, 100).
  return Vec2(pixel.x * sx, (static_cast<float>(platform.ScreenHeight()) - pixel.y) * sy);
}

void PushMouse(engine::SdlPlatform& platform, Uint32 type, const Vec2& pixel, const Vec2& previous) {
  const Vec2 p = ToWindow(platform, pixel), q = ToWindow(platform, previous);
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(platform.Window());
    e.motion.x = static_cast<Sint32>(p.x);
    e.motion.y = static_cast<Sint32>(p.y);
    e.motion.xrel = static_cast<Sint32>(p.x - q.x);
    e.motion.yrel = static_cast<Sint32>(p.y - q.y);
    e.motion.state = SDL_BUTTON_LMASK;
  } else {
    e.button.windowID = SDL_GetWindowID(platform.Window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(p.x);
    e.button.y = static_cast<Sint32>(p.y);
  }
  platform.PushEvent(e);
}

Vec2 CentreOf(const engine::RectTransform& rect) {
  Vec3 c[4];
  rect.GetWorldCorners(c);
  // Corners 0 and 2 are diagonal opposites, so their mean is the centre even of a rotated
  // rectangle.
  return Vec2((c[0] + c[2]) * 0.5f);
}

bool PressStart(engine::SdlPlatform& platform, const game::GameContext& game, Vec2& at) {
  auto* start = game.WindMgr->GetWind<game::StartWind>();
  auto* button = start ? start->GetSceneObject().GetTransform().Find("Content/BtnStart") : nullptr;
  auto* rect = button ? engine::RectOf(button->GetSceneObject()) : nullptr;
  // A null at any step of the lookup ends here, with nothing queued and at unchanged.
  if (!rect) return false;
  at = CentreOf(*rect);
  PushMouse(platform, SDL_MOUSEMOTION, at, at);
  PushMouse(platform, SDL_MOUSEBUTTONDOWN, at, at);
  return true;
}

}  // namespace wbapp
