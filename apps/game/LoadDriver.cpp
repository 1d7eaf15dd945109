/*
 * Drives a load run from outside the game: BeforeFrame sets up the ways, AfterFrame gathers the
 * peaks and notes when the warrior target is met, and Finish turns them into messages and a
 * verdict. AfterFrame has to see the frames in order, since the first one to reach the target
 * fixes when the run ends.
 */
#include "apps/game/LoadDriver.h"

#include <algorithm>
#include <cstdio>

#include "apps/game/LoadScenario.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"

namespace wbapp {

void LoadDriver::BeforeFrame(const game::GameContext& game) {
  // Before the first frame's start-up the registry is still empty.
  game::Level* level = game.LevelSys ? game.LevelSys->Level.Get() : nullptr;
  // Tried once per run, even if no way could be laid.
  if (!options.layWays || waysLaid || !level || !PlayStarted(*level)) return;
  waysLaid = true;
  std::printf("waybound: --lay-ways laid %d ways\n", LayWaysToOwnTowers(*level));
}

void LoadDriver::AfterFrame(long frame, size_t walking, int draws3d, int drawsUi) {
  mostWarriors = std::max(mostWarriors, walking);
  // Frame 0 is left out of the draw call figures, but its warriors still count.
  if (frame > 0) {
    const int draws = draws3d + drawsUi;
    mostDrawCalls = std::max(mostDrawCalls, draws);
    // The increment comes last in the condition, so it counts just the frames over the limit, and
    // only the first of them prints a message.
    if (options.maxDrawCalls > 0 && draws > options.maxDrawCalls && drawLimitBroken++ == 0)
      std::fprintf(stderr, "waybound: frame %ld: %d draw calls (3D %d, UI %d) with %zu warriors, more than %ld\n", frame,
                   draws, draws3d, drawsUi, walking, options.maxDrawCalls);
  }
  // Set once: if frame 200 first reaches the target, Done turns true at frame 260, even if
  // warriors fall in between.
  if (options.untilWarriors > 0 && targetFrame < 0 && walking >= static_cast<size_t>(options.untilWarriors))
    targetFrame = frame;
}

bool LoadDriver::Finish() const {
  bool ok = true;
  if (options.untilWarriors > 0) {
    std::printf("waybound: at most %zu warriors walked, at most %d draw calls a frame\n", mostWarriors, mostDrawCalls);
    if (targetFrame < 0) {
      std::fprintf(stderr, "waybound: --until-warriors %ld: only %zu warriors walked in %ld frames\n", options.untilWarriors,
                   mostWarriors, options.frames);
      ok = false;
    }
  }
  if (drawLimitBroken > 0) {
    std::fprintf(stderr, "waybound: --max-draw-calls %ld: %ld frames took more (at most %d)\n", options.maxDrawCalls,
                 drawLimitBroken, mostDrawCalls);
    ok = false;
  }
  return ok;
}

}  // namespace wbapp
