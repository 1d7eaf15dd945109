#pragma once
// The game's readers of outside input, driven as the fuzz targets and their regression tests drive
// them: a level description, and the save file with the preference store beside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/Storage.h"
#include "game/level/LevelReader.h"
#include "game/shell/SaveSvc.h"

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
  SaveFolder() {
    path = std::filesystem::temp_directory_path() / ("wb_fuzz_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  SaveFolder(const SaveFolder&) = delete;
  SaveFolder& operator=(const SaveFolder&) = delete;

  // Leaves exactly text as the save file and as the preference file.
  std::string Prepare(std::string_view text) const {
    std::error_code ec;
    std::filesystem::remove_all(path / game::SaveSvc::FolderName, ec);
    std::filesystem::remove(path / engine::Preferences::FileName, ec);
    std::filesystem::create_directories(path / game::SaveSvc::FolderName);
    std::ofstream(path / game::SaveSvc::FolderName / game::SaveSvc::FileName, std::ios::binary) << text;
    std::ofstream(path / engine::Preferences::FileName, std::ios::binary) << text;
    return path.string();
  }

 private:
  std::filesystem::path path;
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

}  // namespace fuzzing
