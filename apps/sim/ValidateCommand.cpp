/*
 * Boots one headless game and loads, through its resource store, the files under the store's roots
 * whose kind is known, then turns to the levels the setting lists and to checks that span several
 * assets. The helpers tell only whether they knew a file's kind, never whether its content was
 * good. The verdict comes from the log instead: the error count is read before the boot and again
 * after the last check, and the growth decides the JSON line and the exit code.
 */
#include <filesystem>
#include <nlohmann/json.hpp>
#include <cstdio>
#include <set>
#include <string>

#include "apps/sim/AssetChecks.h"
#include "apps/sim/Commands.h"
#include "apps/sim/SimGame.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/config/BuildingSettings.h"
#include "game/config/LevelData.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/config/WarriorSettings.h"
#include "game/config/WarriorSkinSettings.h"
#include "game/level/LevelReader.h"
#include "game/level/LevelSys.h"
#include "game/shell/PathDefine.h"

namespace sim {
namespace {

namespace fs = std::filesystem;

// Searching backwards from position 0 can match at the start alone, so the rest of the string is
// never scanned.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Reads, checks and audits one level description; its warnings go to the information channel.
void CheckLevel(engine::ResourceStore& store, game::LevelSys& levels, const std::string& path) {
  auto data = game::LoadLevelData(store, path);
  if (!data) return;
  levels.Validate(*data, path);
  CheckLevelParticles(store, levels, *data, path);
  // The verdict rests on the error count, so a warning sent as information is shown without
  // failing the run.
  for (const auto& warning : game::AuditLevel(*data, path).warnings) engine::Log::Info("warning: " + warning);
}

// Decodes an image or a sound by its extension; false for any other file.
bool CheckMedia(engine::ResourceStore& store, const std::string& path, const std::string& extension) {
  // The extension keeps its dot and is compared by case; the path comes without it, as the store's
  // key.
  if (extension == ".png") {
    store.Load<engine::Texture>(path);
  } else if (extension == ".wav" || extension == ".ogg") {
    store.Load<engine::AudioClip>(path);
  } else {
    return false;
  }
  return true;
}

// Loads one asset file by the kind its folder holds; false when the folder holds no known kind.
bool CheckAsset(engine::ResourceStore& store, game::LevelSys& levels, const std::string& path) {
  // Folder prefixes end in a slash, so "ResMeshesOld/a" is not taken for "ResMeshes/". The
  // settings records below are matched by their whole path, so another file straight under
  // ResCfgs/ falls through to false.
  if (StartsWith(path, "Scenes/") || StartsWith(path, "ResTemplates/")) {
    store.LoadTemplate(path);
  } else if (StartsWith(path, "ResBehaviors/")) {
    store.Load<engine::BehaviorTreeAsset>(path);
  } else if (StartsWith(path, "ResMeshes/")) {
    store.Load<engine::Mesh>(path);
  } else if (StartsWith(path, "ResMaterials/")) {
    store.Load<engine::Material>(path);
  } else if (StartsWith(path, "ResTextures/")) {
    store.Load<engine::Texture>(path);
  } else if (StartsWith(path, "ResSprites/")) {
    CheckSpriteTexture(store, path);
  } else if (StartsWith(path, "ResCfgs/level/Levels/")) {
    auto text = store.LoadText(path);
    CheckLevel(store, levels, path);
  } else if (path == "ResCfgs/level/LevelSetting") {
    engine::LoadRecord<game::LevelSetting>(store, path);
  } else if (path == "ResCfgs/BuildingSettings") {
    engine::LoadRecord<game::BuildingSettings>(store, path);
  } else if (path == "ResCfgs/PlayerMaterialSettings") {
    engine::LoadRecord<game::PlayerMaterialSettings>(store, path);
  } else if (path == "ResCfgs/WarriorSettings") {
    engine::LoadRecord<game::WarriorSettings>(store, path);
  } else if (path == "ResCfgs/WarriorSkinSettings") {
    engine::LoadRecord<game::WarriorSkinSettings>(store, path);
  } else if (path == "Settings/PhysicsLayers") {
    // read by the store and the physics world when they are made
  } else {
    return false;
  }
  return true;
}

}  // namespace

int Validate(const Args& args) {
  const long before = engine::Log::ErrorCount();
  auto session = BootGame(args.Get("--data-dir"), 1, args.Get("--assets"));
  if (!session) return 1;
  engine::ResourceStore& store = session->App().GetStore();
  // BootGame has already run the first frame, which fills the registry this pointer comes from.
  game::LevelSys* levels = session->Game().LevelSys.Get();
  int checked = 0;
  std::set<std::string> levelsChecked;
  for (const std::string& root : store.Roots()) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      if (!it->is_regular_file()) continue;
      const std::string extension = it->path().extension().string();
      // The path becomes relative, without extension and with forward slashes on every platform,
      // as the prefixes in CheckAsset need: ResMeshes/a/b.json under a root gives "ResMeshes/a/b".
      std::string path = fs::relative(it->path(), root).replace_extension().generic_string();
      if (extension == ".json") {
        if (!CheckAsset(store, *levels, path)) engine::Log::Error(path + ": no asset kind is known for this folder");
        // Entered whatever the check found, so a faulty level is not read and reported again by
        // the loop over the listed levels.
        if (StartsWith(path, "ResCfgs/level/Levels/")) levelsChecked.insert(path);
      } else if (!CheckMedia(store, path, extension)) {
        continue;
      }
      // Every JSON file reached counts here, even one of no known kind; other files count only
      // when CheckMedia knows them.
      ++checked;
    }
  }
  // Every listed level must exist and build, not only the files that happen to be there.
  if (levels->LevelSetting) {
    const auto& entries = levels->LevelSetting->levelConfigs;
    if (entries.size() < static_cast<size_t>(game::Constant::MaxLevel))
      engine::Log::Error("ResCfgs/level/LevelSetting: levelConfigs: " + std::to_string(entries.size()) +
                         " entries; the game plays " + std::to_string(game::Constant::MaxLevel) + " levels");
    for (size_t i = 0; i < entries.size(); ++i) {
      // What remains are entries without a template whose LevelCfg the walk did not meet, such as
      // a listed level with no file.
      if (entries[i].LevelTemplate || levelsChecked.count(entries[i].LevelCfg)) continue;
      CheckLevel(store, *levels, entries[i].LevelCfg);
    }
  }
  // These four must stay above the second reading of the error count, or errors they log would
  // miss the verdict.
  CheckTemplateKinds(store);
  CheckParticleShares(store, *levels);
  CheckMaterialPaths(store);
  CheckNeutralsReachable(*session);
  const long faults = engine::Log::ErrorCount() - before;
  nlohmann::ordered_json out;
  out["valid"] = faults == 0;
  out["files"] = checked;
  out["faults"] = faults;
  std::printf("%s\n", out.dump().c_str());
  return faults == 0 ? 0 : 1;
}

}  // namespace sim
