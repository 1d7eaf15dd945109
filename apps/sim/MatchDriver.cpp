#include "apps/sim/MatchDriver.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameRoot.h"
#include "game/ui/FailWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace sim {

void ScriptedPointer::Apply(double now) {
  while (next < steps.size()) {
    const Step& s = steps[next];
    if (s.kind == Step::Kind::Drag) {
      const double t0 = lastTime;
      if (now < t0) return;
      if (!dragging) {
        dragging = true;
        dragFrom = position;
        dragTo = ScreenPoint(s.target);
      }
      const double span = s.t - t0;
      const double f = span > 0 ? std::min(1.0, (now - t0) / span) : 1.0;
      position = dragFrom + (dragTo - dragFrom) * static_cast<float>(f);
      platform.SetPointer(held, position);
      if (now < s.t) return;
      dragging = false;
    } else {
      if (now < s.t) return;
      if (s.kind == Step::Kind::Press) {
        position = ScreenPoint(s.target);
        held = true;
      } else {
        held = false;
      }
      platform.SetPointer(held, position);
    }
    lastTime = s.t;
    ++next;
  }
}

engine::Vec2 ScriptedPointer::ScreenPoint(const Target& target) const {
  engine::Vec3 world(target.ground.x, 0, target.ground.y);
  if (target.building) {
    const auto& list = game::GameRoot::LevelSys->Level->buildings();
    if (const game::Building* b = list[static_cast<size_t>(*target.building)].Get()) world = b->WayPos();
  }
  const engine::Camera* camera = engine::Camera::Main(game::GameRoot::LevelSys->GetScene());
  if (!camera) return engine::Vec2(0);
  const engine::Vec3 screen = camera->WorldToScreenPoint(world);
  return engine::Vec2(screen.x, screen.y);
}

std::vector<Step> GestureSteps(const Gesture& g, double now) {
  auto at = [](double t, Step::Kind kind, int building) {
    Step s;
    s.t = t;
    s.kind = kind;
    s.target.building = building;
    return s;
  };
  return {at(now, Step::Kind::Press, g.from), at(now + 0.25, Step::Kind::Drag, g.to),
          at(now + 0.35, Step::Kind::Drag, g.to), at(now + 0.4, Step::Kind::Release, g.to)};
}

const game::PlayerController* HumanSide(const game::Level& level) {
  for (const auto& c : level.playerControllers())
    if (const game::PlayerController* p = c.Get(); p && p->PlayerType() == game::PlayerType::Player) return p;
  return nullptr;
}

std::string Outcome() {
  game::WindMgr* windows = game::GameRoot::WindMgr;
  if (!windows) return "none";
  if (auto* w = windows->GetWind<game::WinWind>(); w && w->IsOpen()) return "win";
  if (auto* f = windows->GetWind<game::FailWind>(); f && f->IsOpen()) return "fail";
  return "none";
}

}  // namespace sim
