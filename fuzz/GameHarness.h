#pragma once
// The game's readers of outside input, driven as the fuzz targets and their regression tests drive
// them: a level description, and the save file with the preference store beside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "apps/harness/HeadlessGame.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/Storage.h"
#include "engine/render/ParticleSystem.h"
#include "game/level/LevelReader.h"
#include "game/root/GameApp.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "fuzz/Input.h"

namespace fuzzing {

// Reads a description as LoadLevelData does once the text is loaded, then checks it against an
// obstacle template of four parts. True when the level was read and passed the check.
inline bool RunLevel(std::string_view text) {
  auto level = game::ReadLevelData(text, "ResCfgs/level/Levels/FuzzInput");
  if (!level) return false;
  return game::ValidateLevel(*level, "ResCfgs/level/Levels/FuzzInput", {.obstacleParts = 4});
}

// The persistent data folder for save inputs: one per process, emptied before every input.
class SaveFolder {
 public:
  // Leaves exactly text as the save file and as the preference file.
  std::string Prepare(std::string_view text) const {
    std::error_code ec;
    std::filesystem::remove_all(folder.path / game::SaveSvc::FolderName, ec);
    std::filesystem::remove(folder.path / engine::Preferences::FileName, ec);
    std::filesystem::create_directories(folder.path / game::SaveSvc::FolderName);
    std::ofstream(folder.path / game::SaveSvc::FolderName / game::SaveSvc::FileName, std::ios::binary) << text;
    std::ofstream(folder.path / engine::Preferences::FileName, std::ios::binary) << text;
    return folder.path.string();
  }

 private:
  const ScratchFolder folder{"wb_fuzz_save_"};
};

// Loads the bytes as the save file through the save component's start-up, writes the record back
// and loads it again, which must give the same values; reads and rewrites them as the preference
// store too. True when the save file was accepted.
inline bool RunSave(std::string_view text) {
  static const SaveFolder folder;
  engine::HeadlessPlatform platform(folder.Prepare(text));
  engine::Scene scene(&platform);
  const long errorsBefore = engine::Log::ErrorCount();
  auto* first = scene.CreateObject("Save")->AddComponent<game::SaveSvc>();
  const bool accepted = engine::Log::ErrorCount() == errorsBefore;
  first->SaveData();
  auto* second = scene.CreateObject("Reload")->AddComponent<game::SaveSvc>();
  // A record the game wrote and cannot read back would lose the player's progress.
  if (second->CurrentLevelNum() != first->CurrentLevelNum() || second->Coin() != first->Coin()) std::abort();

  engine::Preferences prefs(platform.PersistentDataPath());
  for (const char* key : {"", "CurrentLevelNum", "Coin", "Music", "Sound", "Vibration"}) {
    (void)prefs.GetString(key);
    (void)prefs.GetInt(key);
    (void)prefs.GetFloat(key);
  }
  prefs.Save();
  scene.Destroy(&first->GetSceneObject());
  scene.Destroy(&second->GetSceneObject());
  scene.RunFrame(1 / 60.f);
  return accepted;
}

// The input as a template read with every type the game registers, over the fuzz store then the
// shipped assets, instantiated into the game booted headless (its registry filled by the start-up),
// every particle system played, run for a few frames and destroyed. Lines of "---" cut the input
// into templates that may include each other ("FuzzInput/Part1" and on). True when the template was
// read.
inline bool RunGameTemplate(std::string_view text) {
  game::GameOptions options;
  options.assetRoots = {WriteInputParts(text), WB_FUZZ_STORE_DIR};
  for (auto& root : engine::ResourceStore::DefaultRoots()) options.assetRoots.push_back(root);
  harness::HeadlessGame booted({.dataDir = "", .options = std::move(options)});
  if (!booted.Boot()) return false;
  game::GameApp& app = booted.App();
  auto tree = app.GetStore().LoadTemplate(kInputPath);
  if (!tree) return false;
  engine::Scene& scene = app.GetScene();
  engine::SceneObject* root = tree->Instantiate(scene);
  for (auto* res : root->GetComponentsInChildren<game::ResSvc>(true)) res->SetStore(app.GetStore());
  for (auto* fx : root->GetComponentsInChildren<engine::ParticleSystem>(true)) fx->Play();
  for (int i = 0; i < 3; ++i) scene.RunFrame(1 / 60.f);
  scene.Destroy(root);
  scene.RunFrame(1 / 60.f);
  return true;
}

}  // namespace fuzzing
