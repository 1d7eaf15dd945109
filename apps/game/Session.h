#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "apps/game/FrameStats.h"
#include "apps/game/LoadDriver.h"
#include "apps/game/SmokeTest.h"
#include "apps/game/WindowOptions.h"
#include "engine/core/Math.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/UiRenderer.h"
#include "game/root/GameApp.h"
#include "apps/harness/MatchRecorder.h"

namespace wbapp {

// One run of the game: the window, the renderers, the game and the figures kept frame by frame. In the
// browser it outlives main(), because the page drives the frames.
class Session {
 public:
  Session(WindowOptions options, std::chrono::steady_clock::time_point coldStart)
      : options(std::move(options)), coldStart(coldStart), load(this->options) {}

  // 0 when the game has booted; otherwise the exit status.
  int Init();
  // Runs one frame; false once the run is over.
  bool Step();
  // The figures asked for and the exit status.
  int Finish();

  const engine::SdlPlatform& Platform() const { return platform; }
  long Frame() const { return frame; }
  const game::GameContext& Game() const { return app->Context(); }
  // With --record: the match so far, ended as it stands after the last frame; none without.
  std::optional<std::string> RecordingSoFar() const;

 private:
  static constexpr long kStartFrame = 30;

  // On the second frame, once the game root has loaded the saved level: the level asked for instead.
  void LoadAskedLevel();
  // --start: presses start once the start window takes clicks (it ignores them just after opening).
  void PressStartWhenReady();
  void KeepFigures(std::chrono::steady_clock::time_point begin, std::chrono::steady_clock::time_point end,
                   std::chrono::steady_clock::time_point presented);

  WindowOptions options;
  std::chrono::steady_clock::time_point coldStart;
  engine::SdlPlatform platform;
  engine::GlRenderer renderer;
  engine::UiRenderer ui;
  std::optional<game::GameApp> app;
  std::chrono::steady_clock::time_point renderBegin, renderEnd;
  engine::RenderSystem* renderSystem = nullptr;
  std::map<std::string, long> events;
  std::optional<SmokeTest> smoke;
  std::optional<game::MatchRecorder> recorder;
  LoadDriver load;
  long startPressedAt = -1;
  engine::Vec2 startPoint{0, 0};
  std::vector<FrameStats> frames;
  long frame = 0;
  double firstFrameMs = 0;
  int status = 0;
};

}  // namespace wbapp
