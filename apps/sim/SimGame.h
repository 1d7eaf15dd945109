#pragma once
#include <memory>
#include <optional>
#include <string>

#include "apps/harness/HeadlessGame.h"
#include "apps/sim/Script.h"

namespace sim {

using harness::HeadlessGame;

// The game of a command, booted headless with its first frame run (the start-up sequence): its data in
// dataDir (none: a fresh temporary folder), seeded with seed; assetsDir replaces the authored assets
// folder (the generated sounds stay where the build put them). Null, with the fault reported, when a
// folder is missing or the start scene does not load.
std::unique_ptr<HeadlessGame> BootGame(const std::optional<std::string>& dataDir, uint64_t seed = 1,
                                       const std::optional<std::string>& assetsDir = std::nullopt);
// The game for the replay of a window recorded from its first frame: on its screen, with the level
// its save held, its frames drawn as the window's are (animated art posed, the canvases laid out in
// the render phase), and no frame run yet.
std::unique_ptr<HeadlessGame> BootAsRecorded(const std::optional<std::string>& dataDir, uint64_t seed,
                                             const std::optional<std::string>& assetsDir, const BootState& boot);

}  // namespace sim
