/*
 * Two commands that run once and return an exit status. Dump boots a headless session, loads a
 * level by number or from a file's text, waits for its generation and prints it as one line of
 * JSON. ClearUserData removes the save and the preferences of one data folder after looking at
 * that folder's lock. In both, 2 means unusable input and 1 means the work itself failed.
 */
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "apps/sim/Commands.h"
#include "apps/sim/LevelJson.h"
#include "apps/sim/SimGame.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "game/config/LevelLimits.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"

namespace sim {

int Dump(const Args& args) {
  std::string error;
  const auto levelNum = args.GetInt(cli::kLevel, error);
  const auto levelFile = args.Get(cli::kLevelFile.name);
  // Equal has_value() results mean that both were given or neither was, and both cases are
  // refused.
  if (!error.empty() || levelNum.has_value() == levelFile.has_value()) {
    std::fprintf(stderr, "sim dump: %s\n", error.empty() ? "give exactly one of --level N and --level-file F" : error.c_str());
    return 2;
  }
  std::optional<std::string> text;
  if (levelFile && !(text = engine::ReadWholeFile(*levelFile, game::LevelLimits::kMaxFileBytes, &error))) {
    std::fprintf(stderr, "sim dump: cannot read the level %s\n", error.c_str());
    return 2;
  }
  // Counted before the boot, so an error logged while booting fails the dump as well.
  const long before = engine::Log::ErrorCount();
  auto session = BootGame(args.Get("--data-dir"), 1, args.Get("--assets"));
  if (!session) return 1;
  game::LevelSys& levels = *session->Game().LevelSys;
  if (text) {
    levels.LoadLevelFromText(*text, *levelFile);
  } else {
    levels.LoadLevel(static_cast<int>(*levelNum));
  }
  // The wait stands first in the condition so that errors logged during generation are in the
  // count compared after it.
  if (!session->WaitForCollection() || engine::Log::ErrorCount() != before) {
    std::fprintf(stderr, "sim dump: the level could not be generated\n");
    return 1;
  }
  std::printf("%s\n", DumpLevel(*levels.Level).dump().c_str());
  return 0;
}

int ClearUserData(const Args& args) {
  const auto dir = args.Get("--data-dir");
  if (!dir) {
    std::fprintf(stderr, "sim clear-user-data: give the persistent data folder with --data-dir\n");
    return 2;
  }
  // Not under a running game's feet: it would write its record back at its next pause or quit.
  std::error_code ec;
  if (std::filesystem::is_directory(*dir, ec) &&
      engine::FolderLock(*dir, game::SaveSvc::LockFileName).GetState() == engine::FolderLock::State::HeldElsewhere) {
    std::fprintf(stderr, "sim clear-user-data: %s is in use by a running copy of the game; nothing cleared\n", dir->c_str());
    return 1;
  }
  const auto cleared = game::SaveSvc::ClearUserData(*dir);
  if (!cleared.error.empty()) return 1;  // reported
  // One of the two is enough for success: with just preferences found, the output has save false
  // and preferences true.
  if (!cleared.saveRemoved && !cleared.preferencesRemoved) {
    std::fprintf(stderr, "sim clear-user-data: %s holds no save file and no preferences; nothing cleared\n", dir->c_str());
    return 1;
  }
  nlohmann::ordered_json out;
  out["cleared"] = true;
  out["save"] = cleared.saveRemoved;
  out["preferences"] = cleared.preferencesRemoved;
  std::printf("%s\n", out.dump().c_str());
  return 0;
}

}  // namespace sim
