/*
 * Carries one run of the windowed game from opening the window to the exit status. Init must
 * return 0 before Step is called; Step then runs a frame at a time until it returns false, and
 * Finish saves and reports what was gathered. Within a frame, scripted input goes in first, then
 * the game runs, then the recorder, the pixel checks, the swap and the figures follow in that
 * order. Failures met after Init collect in status, so a run can go on to its end and still fail.
 * The scene's systems and the load driver hold references into the Session, so it must stay where
 * it was built.
 */
#include "apps/game/Session.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#ifdef __EMSCRIPTEN__
#include "engine/audio/web/WebHapticBackend.h"
#endif

#include "apps/game/AssetRoots.h"
#include "apps/game/LoadScenario.h"
#include "apps/game/WindowInput.h"
#include "apps/harness/StateHash.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "game/config/LevelLimits.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameEvents.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/MatchOutcome.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace wbapp {
namespace {

constexpr const char* kHeadlessHint =
    "waybound: the windowed game needs a display with OpenGL ES 3.0. Without one, play headless with\n"
    "  build/release/apps/sim/sim play --level 1 --script FILE   (see README: sim play)\n";

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int Session::Init() {
  engine::SdlPlatformParams windowParams{.title = "Waybound"};
  // Zero counts as a choice here; a negative value leaves the platform's own defaults in place.
  if (options.msaa >= 0) {
    windowParams.msaaSamples = options.msaa;
    windowParams.msaaOnSoftware = true;
  }
  // The order matters: the renderers need the GL context that the platform's window brings, and
  // the first failure skips the rest.
  if (!platform.Init(windowParams) || !renderer.Init() || !ui.Init(options.font)) {
    std::fputs(kHeadlessHint, stderr);
    return 1;
  }
  platform.SetTargetFrameRate(options.fps);

  app.emplace(platform, game::GameOptions{.assetRoots = AssetRoots(), .deviceAudio = true, .seed = options.seed});
  engine::Scene& scene = app->GetScene();
#ifdef __EMSCRIPTEN__
  if (auto* haptics = scene.GetSystem<engine::HapticSystem>())
    haptics->SetBackend(std::make_unique<engine::web::WebHapticBackend>());
#endif
  // The marks must stay on either side of the two render passes, because KeepFigures takes
  // renderEnd minus renderBegin as the render time.
  scene.AddSystem<RenderBegin>(renderBegin);
  // The view is worked out on request rather than fixed here, so it follows the current main
  // camera and screen size. Without a main camera there is no view to give.
  renderSystem = &scene.AddSystem<engine::RenderSystem>(scene, renderer, [&scene, this]() -> std::optional<engine::ViewParams> {
    const engine::Camera* camera = engine::Camera::Main(scene);
    if (!camera) return std::nullopt;
    engine::ViewParams view;
    view.view = camera->ViewMatrix();
    view.projection = camera->ProjectionMatrix();
    view.viewportWidth = platform.ScreenWidth();
    view.viewportHeight = platform.ScreenHeight();
    return view;
  });
  scene.AddSystem<engine::UiRenderSystem>(scene, ui);  // after the 3D pass: drawn over it
  scene.AddSystem<RenderEnd>(renderEnd);
  ui.SetStore(&app->GetStore());
  if (!app->Boot()) return 1;
  if (!options.record.empty()) {
    // From the first frame, so that the replay reaches this game's state and not only its match.
    const auto* save = app->Root() ? app->Root()->GetComponentInChildren<game::SaveSvc>(true) : nullptr;
    // This has to come after Boot, since the save service is looked up under the game's root;
    // without one the saved level is taken as 1.
    recorder.emplace(options.seed, game::MatchRecorder::Boot{.savedLevel = save ? save->CurrentLevelNum() : 1,
                                                             .screenWidth = platform.ScreenWidth(),
                                                             .screenHeight = platform.ScreenHeight()});
  }

  // With --stats, what happened to the warriors, so a load scenario can be told apart from a battle.
  if (options.stats)
    game::GameEvents::Installed(scene).reported.Subscribe([this](const game::GameEvent& e) { ++events[e.name]; });

  if (!options.smokeShot.empty()) smoke.emplace(platform, app->Context(), options.smokeShot);
  return 0;
}

// The smoke test wins over --level, and --level over --level-file: the smoke test's checks are
// written for level 1. With none of them the level already loaded stays.
void Session::LoadAskedLevel() {
  game::LevelSys* levels = app->Context().LevelSys.Get();
  if (!(smoke || options.level || !options.levelFile.empty())) return;
  const std::optional<int> number = smoke ? 1 : options.level;
  if (number) {
    if (recorder) recorder->LevelLoaded(number);
    levels->PlayLevel(*number);
  } else if (std::string why; auto text = engine::ReadWholeFile(options.levelFile, game::LevelLimits::kMaxFileBytes, &why)) {
    if (recorder) recorder->LevelLoaded(std::nullopt);
    // The outcome of loading is read from the log: if the count was 3 and is 4 afterwards, an
    // error was logged while loading and the run is marked as failed.
    const long before = engine::Log::ErrorCount();
    levels->LoadLevelFromText(*text, options.levelFile);
    if (engine::Log::ErrorCount() != before) status = 1;  // refused (the reader said why): the run did not play it
  } else {
    engine::Log::Error(why + "; the level file cannot be read");
    status = 1;
  }
  // Removes the objects destroyed by the level change now, before the coming frame runs.
  app->GetScene().FlushDestroyed();
}

// Called every frame under --start, it acts on two of them: it presses on the first frame from
// kStartFrame on at which the window takes clicks, and releases two frames later at the same
// point. A press on frame 34 is released on frame 36.
void Session::PressStartWhenReady() {
  if (frame < kStartFrame) return;  // the registry is filled by the first frame's start-up
  auto* start = app->Context().WindMgr->GetWind<game::StartWind>();
  if (startPressedAt < 0 && start && start->TakesClicks()) {
    // Set before the press is tried, so a missing button is logged once and not on every later
    // frame.
    startPressedAt = frame;
    if (!PressStart(platform, app->Context(), startPoint)) engine::Log::Error("waybound: --start: no start button");
  }
  if (startPressedAt >= 0 && frame == startPressedAt + 2) PushMouse(platform, SDL_MOUSEBUTTONUP, startPoint, startPoint);
}

bool Session::Step() {
  if (platform.QuitRequested()) return false;
  if (frame == 1) {
    LoadAskedLevel();
    if (options.fps != 60) platform.SetTargetFrameRate(options.fps);  // the game root asked for 60
  }
  if (smoke) smoke->BeforeFrame(frame);
  if (options.start && !smoke) PressStartWhenReady();
  load.BeforeFrame(app->Context());
  const float clockTime = platform.NextFrameTime();  // read every frame: it also restarts the clock's interval
  const float dt = options.frameTime > 0 ? static_cast<float>(options.frameTime) : clockTime;
  // Read before RunFrame, because the frame itself may pause or resume the game, and the recorder
  // needs the time that this frame was given.
  const float played = app->Paused() ? 0.0f : dt;  // what the frame advances the game by
  const auto begin = std::chrono::steady_clock::now();
  app->RunFrame(dt);
  if (recorder) {
    recorder->Screen(platform.ScreenWidth(), platform.ScreenHeight());
    recorder->Frame(played, platform.Pointer());
  }
  // Taken before the pixel readback and the swap, so the work figure leaves them out; the whole
  // frame's figure runs on to the end of Present.
  const auto end = std::chrono::steady_clock::now();
  if (frame == 0) firstFrameMs = Ms(end - coldStart);
  // The smoke test and the screenshot must read the pixels before Present, since a swap may leave
  // the back buffer undefined.
  if (smoke && smoke->ShotFrame(frame)) smoke->Check(renderer);
  // The screenshot shows the last frame of a run of fixed length: with --frames 100 it is taken at
  // frame 99. Without a frame count none is written.
  if (!options.screenshot.empty() && options.frames > 0 && frame + 1 == options.frames &&
      !renderer.Screenshot(options.screenshot, platform.ScreenWidth(), platform.ScreenHeight()))
    status = 1;
  platform.Present();
  KeepFigures(begin, end, std::chrono::steady_clock::now());
  const bool finished = (smoke && smoke->Done(frame)) || (options.frames > 0 && frame + 1 >= options.frames) ||
                        load.Done(frame);
  if (finished) {
    // Through the window system, so the save service hears the quit as on a closed window.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    platform.PushEvent(quit);
    // Takes in the quit event just pushed, so that QuitRequested is already true at the return
    // below and no further frame runs.
    platform.BeginFrame();
  }
  ++frame;
  return !platform.QuitRequested();
}

void Session::KeepFigures(std::chrono::steady_clock::time_point begin, std::chrono::steady_clock::time_point end,
                          std::chrono::steady_clock::time_point presented) {
  // Counted after the frame's timing: walking the scene for warriors is no part of the game's frame.
  const size_t walking = load.Counts() ? WalkingWarriors(app->GetScene()) : 0;
  load.AfterFrame(frame, walking, renderer.DrawCalls(), ui.DrawCalls());
  // Frame 0 is left out because it carries the start-up cost, which is reported on its own as
  // firstFrameMs.
  if (options.stats && frame > 0)
    frames.push_back({.work = Ms(end - begin),
                      .frame = Ms(presented - begin),
                      .render = Ms(renderEnd - renderBegin),
                      .draws3d = renderer.DrawCalls(),
                      .drawsUi = ui.DrawCalls(),
                      .meshBatches = static_cast<int>(renderSystem->Queue().MeshBatches().size()),
                      .ribbons = static_cast<int>(renderSystem->Queue().Ribbons().size()),
                      .warriors = walking});
}

std::optional<std::string> Session::RecordingSoFar() const {
  if (!recorder) return std::nullopt;
  // The recorder is const here, so this gives an ended copy of the match while the recording
  // itself goes on; Finish is what ends it.
  return recorder->EndedNow(game::MatchOutcome(app->Context()), game::StateHash(*app->Context().Scene));
}

int Session::Finish() {
  if (recorder) {
    recorder->End(game::MatchOutcome(app->Context()), game::StateHash(app->GetScene()));
    if (!recorder->Save(options.record)) status = 1;
  }
  // The larger value is kept, so a smoke test that passed cannot hide a failure noted earlier.
  if (smoke) status = std::max(status, smoke->Status());
  // The save on quit is the run's own result too: a scripted run that lost its progress has failed.
  const auto* save = app->Root() ? app->Root()->GetComponentInChildren<game::SaveSvc>(true) : nullptr;
  if (save && save->LastSaveFailed()) {
    std::fprintf(stderr, "waybound: the progress was not saved%s\n",
                 save->FolderHeldElsewhere() ? " (another copy of the game holds the data folder)" : "");
    status = 1;
  }
  if (!load.Finish()) status = 1;
  if (options.stats) {
    PrintStats(frames, firstFrameMs);
    // The pool may be absent, in which case the bullets are printed as 0.
    const engine::BudgetPool* bullets = app->GetScene().FindBudget(game::SceneBudgets::kBullets);
    std::printf("waybound: at the end: bullets alive %zu, warriors walking %zu\n", bullets ? bullets->used : size_t{0},
                WalkingWarriors(app->GetScene()));
    std::printf("waybound: events:");
    for (const auto& [name, count] : events) std::printf(" %s %ld;", name.c_str(), count);
    std::printf("\n");
  }
  return status;
}

}  // namespace wbapp
