#include <cstdio>
#include <nlohmann/json.hpp>

#include "apps/sim/Commands.h"
#include "apps/sim/LevelJson.h"
#include "apps/sim/SimSession.h"
#include "engine/platform/Storage.h"
#include "engine/core/Log.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameRoot.h"
#include "game/shell/SaveSvc.h"

namespace sim {

int Dump(const Args& args) {
  std::string error;
  const auto levelNum = args.GetInt("--level", error);
  const auto levelFile = args.Get("--level-file");
  if (!error.empty() || levelNum.has_value() == levelFile.has_value()) {
    std::fprintf(stderr, "sim dump: %s\n", error.empty() ? "give exactly one of --level N and --level-file F" : error.c_str());
    return 2;
  }
  const long before = engine::Log::ErrorCount();
  auto session = SimSession::Boot(args.Get("--data-dir"), 1, args.Get("--assets"));
  if (!session || !game::GameRoot::LevelSys) return 1;
  game::LevelSys& levels = *game::GameRoot::LevelSys;
  if (levelFile) {
    const auto text = engine::ReadWholeFile(*levelFile);
    if (!text) {
      std::fprintf(stderr, "sim dump: cannot read %s\n", levelFile->c_str());
      return 1;
    }
    levels.LoadLevelFromText(*text, *levelFile);
  } else {
    levels.LoadLevel(static_cast<int>(*levelNum));
  }
  if (!session->WaitForCollection() || engine::Log::ErrorCount() != before) {
    std::fprintf(stderr, "sim dump: the level could not be generated\n");
    return 1;
  }
  std::printf("%s\n", DumpLevel().dump().c_str());
  return 0;
}

int ClearUserData(const Args& args) {
  const auto dir = args.Get("--data-dir");
  if (!dir) {
    std::fprintf(stderr, "sim clear-user-data: give the persistent data folder with --data-dir\n");
    return 2;
  }
  game::SaveSvc::ClearUserData(*dir);
  std::printf("{\"cleared\":true}\n");
  return 0;
}

}  // namespace sim
