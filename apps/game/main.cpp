// The windowed game: an SDL2 window with a GLES 3 context, the game booted from the start scene, the
// 3D frame from the main camera and the canvases drawn over it, at 60 frames a second.
//   waybound [--frames N] [--fps N] [--stats] [--start] [--level N | --level-file FILE] [--seed K]
//            [--font FILE] [--screenshot FILE] [--smoke-test OUT.png] [--lay-ways] [--until-warriors N]
//            [--max-draw-calls N] [--frame-time S] [--record F] [--msaa N]
// --frames quits after N frames (through the window system's quit, so the game saves as on close);
// --fps sets the target frame rate (60; higher to measure unpaced frames); --frame-time advances the
// game by S seconds each frame whatever the clock says (runs that must not depend on the machine's
// speed); --record writes the match as a script `sim play --script F` replays (seed, frame times,
// pointer); --stats prints frame-time and draw-call medians at exit; --level and --level-file play
// a level or a level description instead of the saved level; --seed seeds the game's random
// generator (1); --screenshot saves the last of --frames; --start presses start; --font replaces
// DejaVu Sans; --smoke-test plays level 1 with real SDL mouse events (start, a way from building 0
// to building 2), writes a screenshot and checks its pixels.
// --msaa N asks for N samples per pixel (default 4 on a GPU, none on a software rasteriser).
// Load scenarios: --lay-ways has every house lay ways to its own side's towers once play starts
// (through the game's CreateWay); --until-warriors quits 60 frames after N warriors first walk
// and fails when --frames ends before; --max-draw-calls fails when a frame takes more (3D and UI).
#include <chrono>
#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "apps/game/PageState.h"
#endif

#ifndef __EMSCRIPTEN__
#include <csignal>
#endif

#include "apps/game/Session.h"
#include "apps/game/WindowOptions.h"

int main(int argc, char** argv) {
  const auto coldStart = std::chrono::steady_clock::now();
  auto options = wbapp::ParseWindowOptions(argc, argv);
  if (!options) return 2;

  auto session = std::make_unique<wbapp::Session>(std::move(*options), coldStart);
  if (const int failed = session->Init()) return failed;
#ifdef __EMSCRIPTEN__
  // The browser calls the frame at its display's rate; the session lives on after main() returns.
  wbapp::PublishSession(session.get());
  emscripten_set_main_loop_arg(
      [](void* running) {
        auto* s = static_cast<wbapp::Session*>(running);
        if (s->Step()) return;
        emscripten_cancel_main_loop();
        wbapp::PublishSession(nullptr);
        s->Finish();
        delete s;
      },
      session.release(), 0, false);
  return 0;
#else
  // A hang-up or a quit from the terminal ends the game as SIGINT and SIGTERM do (SDL turns those into
  // a quit, which saves): each becomes a SIGTERM, the only thing a handler may safely do here.
  struct sigaction asTerm {};
  asTerm.sa_handler = [](int) { raise(SIGTERM); };
  sigemptyset(&asTerm.sa_mask);
  for (int signalNumber : {SIGHUP, SIGQUIT}) sigaction(signalNumber, &asTerm, nullptr);
  while (session->Step()) {
  }
  return session->Finish();
#endif
}
