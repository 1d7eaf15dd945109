#pragma once
#include <memory>
#include <optional>
#include <string>

#include "apps/sim/Script.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/shell/GameApp.h"

namespace sim {

// A headless game booted from the real start scene, with its persistent data in a folder of the
// caller's choice or in a fresh temporary folder that goes away with the session.
class SimSession {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // Boots and runs the first frame (the start-up sequence). Nothing, with the fault reported, when
  // the data folder cannot be made or the start scene does not load.
  // assetsDir replaces the authored assets folder (the generated sounds stay where the build put them).
  static std::unique_ptr<SimSession> Boot(const std::optional<std::string>& dataDir, uint64_t seed = 1,
                                          const std::optional<std::string>& assetsDir = std::nullopt);
  // Boots for the replay of a game recorded from its first frame: on its screen, with the level its
  // save held, its frames drawn as the window's are (animated art posed), and no frame run yet.
  static std::unique_ptr<SimSession> BootAsRecorded(const std::optional<std::string>& dataDir, uint64_t seed,
                                                    const std::optional<std::string>& assetsDir, const BootState& boot);
  ~SimSession();

  game::GameApp& App() { return *app; }
  // The registry, filled by the first frame that Boot runs.
  game::GameContext& Game() { return app->Context(); }
  engine::HeadlessPlatform& Platform() { return platform; }
  void RunFrames(int count) { app->RunFrames(count, kFrame); }
  void RunFrame(float frameTime) { app->RunFrame(frameTime); }
  // Runs frames until the level's deferred collection has happened (at most a few frames).
  bool WaitForCollection();

 private:
  SimSession(std::string dataDir, bool ownsDir);
  // The folder, the platform and the booted start scene; no frame run.
  static std::unique_ptr<SimSession> Make(const std::optional<std::string>& dataDir, uint64_t seed,
                                          const std::optional<std::string>& assetsDir, const BootState* boot);

  std::string dataDir;
  bool ownsDir;
  engine::HeadlessPlatform platform;
  std::unique_ptr<game::GameApp> app;
};

}  // namespace sim
