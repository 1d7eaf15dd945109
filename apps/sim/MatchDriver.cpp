/*
 * Plays matches in a headless session, with the pointer driven by a recorded script or by a bot's
 * gestures. For each frame RunMatch takes in the script steps that are due, checks the outcome,
 * lets the bot add a gesture when the pointer is idle, applies the pointer and then runs the
 * frame. ScriptedPointer remembers its place in the steps, its screen position and the time of the
 * last finished step. LoadLevelFromStart and PressStart prepare the windows and the level
 * beforehand.
 */
#include "apps/sim/MatchDriver.h"

#include <algorithm>

#include "apps/sim/SimGame.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/LevelWind.h"
#include "game/ui/MatchOutcome.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace sim {

void ScriptedPointer::QueueEvent(const Step& s) {
  using Event = engine::HeadlessPlatform::PointerEvent;
  Event e;
  switch (s.kind) {
    case Step::Kind::Press: e.kind = Event::Kind::Down; break;
    case Step::Kind::Release: e.kind = Event::Kind::Up; break;
    case Step::Kind::Scroll: e.kind = Event::Kind::Scroll; break;
    default: e.kind = Event::Kind::Move; break;
  }
  // A release written as true lets go where the pointer is.
  e.at = s.kind == Step::Kind::Scroll ? s.scroll : s.target.screen.value_or(position);
  // Must come before position is overwritten: moving from (100, 50) to (110, 50) without a
  // recorded delta gives (10, 0).
  if (s.kind == Step::Kind::Drag) e.delta = s.target.delta.value_or(e.at - position);
  if (s.kind != Step::Kind::Scroll) position = e.at;
  platform.QueuePointerEvent(e);
}

// Carries out steps in order until one is not yet due or index `before` is reached. Several may
// finish in one call, while an unfinished drag stays at `next` and is resumed in the next frame.
void ScriptedPointer::Apply(double now, size_t before) {
  while (next < steps.size() && next < before) {
    const Step& s = steps[next];
    if (!s.MovesPointer()) {  // the match driver reads seeds and frame times
      ++next;
      continue;
    }
    // Once a step has gone out as an event, a release without a screen target does too, instead of
    // going through SetPointer.
    if (s.target.screen || s.kind == Step::Kind::Scroll || (s.kind == Step::Kind::Release && screenEvents)) {
      if (now < s.t) return;
      screenEvents = true;
      QueueEvent(s);
    } else if (s.kind == Step::Kind::Drag) {
      const double t0 = lastTime;
      if (now < t0) return;
      // Both ends are fixed when the drag begins, so later camera movement does not bend its path.
      if (!dragging) {
        dragging = true;
        dragFrom = position;
        dragTo = ScreenPoint(s.target);
      }
      // A drag from 1.0 to 1.25 s is halfway at 1.125; a span of zero jumps straight to the end.
      const double span = s.t - t0;
      const double f = span > 0 ? std::min(1.0, (now - t0) / span) : 1.0;
      position = dragFrom + (dragTo - dragFrom) * static_cast<float>(f);
      platform.SetPointer(held, position);
      if (now < s.t) return;
      dragging = false;
    } else {  // a press on a building or a ground point, or a release
      if (now < s.t) return;
      if (s.kind == Step::Kind::Press) {
        position = ScreenPoint(s.target);
        held = true;
      } else {
        held = false;
      }
      platform.SetPointer(held, position);
    }
    // The step's own time, not the frame's, so a following drag is timed by the script however
    // late this frame came.
    lastTime = s.t;
    ++next;
  }
}

// The second ground coordinate is world z, on the plane y = 0. An empty building slot falls back
// to the ground point.
engine::Vec2 ScriptedPointer::ScreenPoint(const Target& target) const {
  engine::Vec3 world(target.ground.x, 0, target.ground.y);
  if (target.building) {
    const auto& list = game.LevelSys->Level->buildings();
    if (const game::Building* b = list[static_cast<size_t>(*target.building)].Get()) world = b->WayPos();
  }
  const engine::Camera* camera = engine::Camera::Main(*game.Scene);
  if (!camera) return engine::Vec2(0);
  const engine::Vec3 screen = camera->WorldToScreenPoint(world);
  return engine::Vec2(screen.x, screen.y);
}

// A 0.4 s way begun at 10 presses at 10, arrives at 10.25, rests on the target until 10.35 and
// releases at 10.4. A cut needs both points and arrives at 10.3. The second drag has the same
// target, which makes the rest.
std::vector<Step> GestureSteps(const Gesture& g, double now) {
  auto at = [](double t, Step::Kind kind, int building) {
    Step s;
    s.t = t;
    s.kind = kind;
    s.target.building = building;
    return s;
  };
  if (g.cutFrom && g.cutTo) {
    auto ground = [](double t, Step::Kind kind, engine::Vec2 p) {
      Step s;
      s.t = t;
      s.kind = kind;
      s.target.ground = p;
      return s;
    };
    return {ground(now, Step::Kind::Press, *g.cutFrom), ground(now + 0.75 * g.seconds, Step::Kind::Drag, *g.cutTo),
            ground(now + 0.875 * g.seconds, Step::Kind::Drag, *g.cutTo),
            ground(now + g.seconds, Step::Kind::Release, *g.cutTo)};
  }
  return {at(now, Step::Kind::Press, g.from), at(now + 0.625 * g.seconds, Step::Kind::Drag, g.to),
          at(now + 0.875 * g.seconds, Step::Kind::Drag, g.to), at(now + g.seconds, Step::Kind::Release, g.to)};
}

const game::PlayerController* HumanSide(const game::Level& level) {
  for (const auto& c : level.playerControllers())
    if (const game::PlayerController* p = c.Get(); p && p->PlayerType() == game::PlayerType::Player) return p;
  return nullptr;
}

// Returns null after logging an error if generation fails; RunMatch accepts that null and then
// never asks the bot.
game::Level* LoadLevelFromStart(HeadlessGame& session, int levelNum) {
  game::GameContext& game = session.Game();
  game::WindMgr& windows = *game.WindMgr;
  windows.CloseWind<game::WinWind>(false);
  windows.CloseWind<game::FailWind>(false);
  windows.CloseWind<game::LevelWind>(false);
  if (auto* overlay = windows.GetWind<game::DynamicWind>()) overlay->ClearHouseUI();
  windows.OpenWind<game::StartWind>(false);
  game.SaveSvc->SetCurrentLevelNum(levelNum);
  game::LevelSys& levels = *game.LevelSys;
  levels.LoadLevel(levelNum);
  session.App().GetScene().FlushDestroyed();  // as if the load had come from a button during a frame
  if (!session.WaitForCollection()) {
    engine::Log::Error("sim: level " + std::to_string(levelNum) + " could not be generated");
    return nullptr;
  }
  return levels.Level.Get();
}

bool PressStart(const game::GameContext& game) {
  auto* start = game.WindMgr->GetWind<game::StartWind>();
  if (!start) return false;
  start->ClickBtnStart();
  return true;
}

MatchResult RunMatch(HeadlessGame& session, game::Level* level, const MatchOptions& options) {
  engine::Scene& scene = session.App().GetScene();
  ScriptedPointer pointer(options.script, session.Platform(), session.Game());
  const game::PlayerController* human = level ? HumanSide(*level) : nullptr;
  MatchResult result;
  // Frames run at 60 a match second unless the script recorded their times. Time is counted from the
  // last change the way the recorder added it up, so the replay's steps fall on the same frames.
  std::optional<double> frameTime;  // none: 1/60 s
  double since = 0;
  long framesSince = 0;
  size_t nextTimed = 0;  // the next frame time, screen size, load or pause of the script
  for (;; ++result.frames, ++framesSince) {
    // Multiplied out from the last change: since 2 with a frame time of 0.02 and 5 frames gives
    // 2.1.
    double now = frameTime ? since + static_cast<double>(framesSince) * *frameTime
                           : since + static_cast<double>(framesSince) / 60.0;
    // Walks the script apart from the pointer's own place in it, passing over pointer steps and
    // stopping at the first timed step still to come.
    for (; nextTimed < options.script.size(); ++nextTimed) {
      const Step& s = options.script[nextTimed];
      if (s.kind != Step::Kind::FrameTime && s.kind != Step::Kind::Screen && s.kind != Step::Kind::Load &&
          s.kind != Step::Kind::Paused)
        continue;
      if (s.t > now) break;
      if (s.kind == Step::Kind::Screen) {
        session.Platform().SetScreenSize(s.screenWidth, s.screenHeight);
        continue;
      }
      if (s.kind == Step::Kind::Load) {
        if (options.load) options.load(s);
        continue;
      }
      if (s.kind == Step::Kind::Paused) {
        // The bound holds back pointer steps listed after the pause. Paused frames advance neither
        // the match time nor result.frames.
        pointer.Apply(now, nextTimed);  // what the pointer did in the first of the paused frames
        for (long i = 0; i < s.pausedFrames; ++i) {
          session.RunFrame(0.0f);
          if (options.afterFrame) options.afterFrame(now, 0.0f);
        }
        continue;
      }
      since = now;
      framesSince = 0;
      frameTime = static_cast<double>(s.frameTime);
    }
    result.time = now;
    result.outcome = game::MatchOutcome(session.Game());
    // Checked before the frame runs, so a limit of 0 runs none. With toLimit the match plays on,
    // and the outcome reported is the one at the end.
    if ((result.outcome != "none" && !options.toLimit) || now >= options.limit) break;
    // The gesture's press is stamped `now`, so the Apply below makes it before this same frame
    // runs.
    if (options.bot && human && pointer.Idle()) {
      const BotView view{.now = now, .level = *level, .self = *human, .random = scene.GetRandom()};
      if (auto gesture = options.bot->Decide(view)) pointer.Append(GestureSteps(*gesture, now));
    }
    pointer.Apply(now);
    if (options.beforeFrame && !options.beforeFrame(now)) break;
    const float dt = frameTime ? static_cast<float>(*frameTime) : HeadlessGame::kFrame;
    session.RunFrame(dt);
    if (options.afterFrame) options.afterFrame(now, dt);
  }
  // The loop can end in the middle of a gesture; this lets go so the pointer is not left held in
  // the session.
  session.Platform().SetPointer(false, engine::Vec2(0));
  return result;
}

}  // namespace sim
