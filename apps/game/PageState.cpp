// Built for the browser only.
#include "apps/game/PageState.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/game/LoadScenario.h"
#include "apps/game/Session.h"
#include "apps/game/WindowInput.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/Coach.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace wbapp {
namespace {

using engine::Vec2;
using engine::Vec3;

// The page's read-only view of the running game (window.waybound.state in web/page.js), for the
// browser test and for anyone looking from the console. Positions are CSS pixels from the canvas's
// top-left corner.
const Session* publishedSession = nullptr;

nlohmann::json CssRect(const engine::SdlPlatform& platform, const engine::RectTransform& rect) {
  Vec3 c[4];
  rect.GetWorldCorners(c);
  const Vec2 lo = ToWindow(platform, Vec2(c[1])), hi = ToWindow(platform, Vec2(c[3]));
  return {{"x", std::min(lo.x, hi.x)}, {"y", std::min(lo.y, hi.y)}, {"w", std::abs(hi.x - lo.x)}, {"h", std::abs(hi.y - lo.y)}};
}

std::string PageState() {
  nlohmann::json j;
  if (!publishedSession) return "null";
  const engine::SdlPlatform& platform = publishedSession->Platform();
  // Read before the first frame too, when the start-up has not filled the registry yet.
  const game::GameContext& game = publishedSession->Game();
  engine::Scene& scene = *game.Scene;
  j["frame"] = publishedSession->Frame();
  j["paused"] = platform.Paused();
  j["width"] = platform.ScreenWidth();
  j["height"] = platform.ScreenHeight();
  const engine::ScreenRect safe = platform.SafeArea();
  j["safeArea"] = {safe.x, safe.y, safe.width, safe.height};
  if (game.SaveSvc) {
    j["level"] = game.SaveSvc->CurrentLevelNum();
    j["coins"] = game.SaveSvc->Coin();
  }
  j["warriors"] = WalkingWarriors(scene);
  if (game.AudioSvc)
    j["settings"] = {{"music", game.AudioSvc->IsOpenMusic()},
                     {"sound", game.AudioSvc->IsOpenAudio()},
                     {"vibration", game.AudioSvc->IsOpenShake()}};
  j["buildings"] = nlohmann::json::array();
  auto* camera = engine::Camera::Main(scene);
  auto* level = game.LevelSys ? game.LevelSys->Level.Get() : nullptr;
  if (camera && level) {
    for (const auto& b : level->buildings()) {
      if (!b) continue;
      const Vec2 p = ToWindow(platform, Vec2(camera->WorldToScreenPoint(b->WayPos())));
      const int color = b->PlayerMaterialsData() ? static_cast<int>(b->PlayerMaterialsData()->color) : -1;
      static const char* kColors[] = {"Blue", "Green", "Red", "Yellow", "Gray"};
      j["buildings"].push_back({{"x", p.x}, {"y", p.y}, {"level", b->Level()},
                                {"color", color >= 0 && color <= 4 ? kColors[color] : "none"}});
    }
  }
  // Every button the player can press now, by object name and by "parent/name" (the settings'
  // switches share a name).
  j["buttons"] = nlohmann::json::object();
  for (auto* button : scene.FindComponents<engine::Button>()) {
    engine::SceneObject& object = button->GetSceneObject();
    auto* rect = engine::RectOf(object);
    if (!object.ActiveInHierarchy() || !rect) continue;
    j["buttons"][object.Name()] = CssRect(platform, *rect);
    if (auto* parent = object.GetTransform().Parent())
      j["buttons"][parent->GetSceneObject().Name() + "/" + object.Name()] = CssRect(platform, *rect);
  }
  // The coach's lesson on show ("drag": the fingertip showing the first way; "" when none).
  for (auto* coach : scene.FindComponents<game::Coach>()) j["coach"] = coach->Shown();
  if (auto* start = game.WindMgr ? game.WindMgr->GetWind<game::StartWind>() : nullptr;
      start && start->IsOpen() && start->txtLevel)
    if (auto* label = engine::RectOf(start->txtLevel->GetSceneObject())) j["levelLabel"] = CssRect(platform, *label);
  return j.dump();
}

}  // namespace

void PublishSession(const Session* session) { publishedSession = session; }

}  // namespace wbapp

extern "C" EMSCRIPTEN_KEEPALIVE const char* wb_state() {
  static std::string text;
  text = wbapp::PageState();
  return text.c_str();
}

// With ?arg=--record&arg=F: the match so far as a script `sim play --script` replays, ended as the game
// stands between two frames; null without --record or before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wb_recording() {
  static std::string text;
  const auto recording = wbapp::publishedSession ? wbapp::publishedSession->RecordingSoFar() : std::nullopt;
  if (!recording) return nullptr;
  text = *recording;
  return text.c_str();
}
