/*
 * Turns a level number, a text or ready-made data into a built level. Each way in empties the
 * current level first, and they meet in Build, which validates the data, generates objects under
 * the level's root and leaves Level::Init to a deferred call. textSource and playedLevelNum record
 * where the level came from and are set as a pair, so at most one of them holds a value. Level
 * must be assigned before a load, and a level of the list also needs SetStore to have been called.
 */
#include "game/level/LevelSys.h"

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/level/Level.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelReader.h"
#include "engine/assets/Template.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/shell/Tools.h"

namespace game {

void LevelSys::Reflect(engine::FieldList<LevelSys>& f) {
  f.Add("Level", &LevelSys::Level)
      .Add("PlayerMaterialSettings", &LevelServices::PlayerMaterialSettings)
      .Add("BuildingSetting", &LevelServices::BuildingSetting)
      .Add("WarriorSkinSettings", &LevelServices::WarriorSkinSettings)
      .Add("WarriorSettings", &LevelServices::WarriorSettings)
      .Add("LevelSetting", &LevelSys::LevelSetting);
}

MatchState* LevelSys::Match() const { return Level.Get(); }

void LevelSys::LoadLevel(int levelNum) {
  ::game::Level* level = Level.Get();
  if (!level) {
    engine::Log::Error("LevelSys: no Level assigned; nothing is loaded");
    return;
  }
  // Clearing comes before the number and the configuration are checked, so a load that fails later
  // leaves an empty level, not the previous one.
  level->Clear();
  textSource.clear();
  playedLevelNum = 0;
  const size_t count = LevelSetting ? LevelSetting->levelConfigs.size() : 0;
  if (count == 0) {
    engine::Log::Error("LevelSys: the level configuration holds no levels");
    return;
  }
  // The lower bound is tested first, so the cast never sees a negative number. With 5 levels, 0
  // and 6 both turn into level 1, while 5 passes and reads index 4.
  if (levelNum < 1 || static_cast<size_t>(levelNum) > count) {
    // A save can hold any number; playing on beats refusing to start.
    engine::Log::Error("LevelSys: level " + std::to_string(levelNum) + " is outside 1 to " + std::to_string(count) +
                       "; loading level 1");
    // Compares against the number as asked, so it has to run before levelNum is overwritten.
    RecordLevelOne(levelNum);
    levelNum = 1;
  }
  // Set before the description is read, so PlayedLevelNum names this level even when reading or
  // validation then fails.
  playedLevelNum = levelNum;
  const LevelConfig& entry = LevelSetting->levelConfigs[static_cast<size_t>(levelNum - 1)];
  if (entry.LevelTemplate) return;
  if (!store) {
    engine::Log::Error("LevelSys: no resource store to read level descriptions from");
    return;
  }
  std::optional<LevelData> data = LoadLevelData(*store, entry.LevelCfg);
  if (!data) return;  // the reader has said what is wrong; the level stays empty
  Build(*data, entry.LevelCfg);
}

void LevelSys::PlayLevel(int levelNum) {
  // Stored before loading so that the comparison in RecordLevelOne can match and a number outside
  // the list is mended in the save as well.
  GameContext::Of(*this)->SaveSvc->SetCurrentLevelNum(levelNum);
  LoadLevel(levelNum);
  GameContext::Of(*this)->matchSignals.savedLevelChanged.Invoke();
}

void LevelSys::RecordLevelOne(int asked) {
  // Only the saved number is mended: a level asked for by number alone (a tool, a test) is not the save's.
  SaveSvc* save = GameContext::Of(*this)->SaveSvc.Get();
  if (save->CurrentLevelNum() != asked) return;
  save->SetCurrentLevelNum(1);
  save->RequestSave();
  // The start window may already show the old number.
  GameContext::Of(*this)->matchSignals.savedLevelChanged.Invoke();
}

void LevelSys::LoadLevelFromText(std::string_view text, const std::string& source) {
  if (!ClearForSource(source)) return;
  if (std::optional<LevelData> data = ReadLevelData(text, source)) Build(*data, source);
}

void LevelSys::LoadLevelFromData(const LevelData& data, const std::string& source) {
  if (ClearForSource(source)) Build(data, source);
}

bool LevelSys::ClearForSource(const std::string& source) {
  ::game::Level* level = Level.Get();
  if (!level) {
    engine::Log::Error("LevelSys: no Level assigned; nothing is loaded");
    return false;
  }
  level->Clear();
  textSource = source;
  playedLevelNum = 0;
  return true;
}

bool LevelSys::Validate(const LevelData& data, const std::string& source) const {
  // A null settings pointer or an empty part count switches off the check that depends on it, so a
  // description can pass here without having been compared with that configuration.
  LevelRequirements needs{BuildingSetting.get(), PlayerMaterialSettings.get(), ObstaclePartCount()};
  return ValidateLevel(data, source, needs);
}

void LevelSys::Build(const LevelData& data, const std::string& source) {
  if (!Validate(data, source)) return;  // never build half a level
  engine::Transform* root = Level.Get() ? Level->LevelTF.Get() : nullptr;
  if (!root) {
    engine::Log::Error("LevelSys: the Level has no level root (LevelTF)");
    return;
  }
  LevelGenerator::Generate(data, *root);
  // The deferred call holds a reference and looks it up when it runs, so a Level destroyed in the
  // meantime is skipped.
  engine::Ref<::game::Level> levelRef = Level;
  Tools::WaitSecondsDoFunc(this, 0, [levelRef] {
    if (auto* l = levelRef.Get()) l->Init();
  });
}

// Counts the children of the root's first child, the same container whose parts Obstacle::Init
// places, so validation and placement agree on the number.
std::optional<size_t> LevelSys::ObstaclePartCount() const {
  auto tpl = GameContext::Of(*this)->ResSvc->LoadTemplate(PathDefine::Obstacle, true);
  if (!tpl || tpl->Root().children.empty()) return std::nullopt;
  return tpl->Root().children[0].children.size();
}

void LevelSys::StartPlay() {
  if (auto* level = Level.Get()) level->StartPlay();
}

}  // namespace game
