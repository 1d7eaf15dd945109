#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/Reflect.h"
#include "engine/core/Ref.h"
#include "game/config/LevelData.h"
#include "game/shell/LevelServices.h"

namespace engine {
class ResourceStore;
}

namespace game {

class Level;

// Turns a level number into a playable level and holds the configuration the rest of the game looks up.
class LevelSys : public LevelServices {
 public:
  static void Reflect(engine::FieldList<LevelSys>& f);

  engine::Ref<::game::Level> Level;
  std::shared_ptr<const ::game::LevelSetting> LevelSetting;

  void InitSys() override {}
  MatchState* Match() const override;
  // Clears the current level, generates level levelNum, and collects it on a later frame. A number
  // outside the level list loads level 1 instead (reported; a saved number is mended to 1); an entry with a level template set
  // yields an empty level; a description that cannot be read yields an empty level (reported).
  void LoadLevel(int levelNum);
  // The player is sent to level levelNum (the window's --level, and its replay): it becomes the save's
  // current level, which the windows name, restart and advance from, and loads.
  void PlayLevel(int levelNum);
  // Starts the match.
  void StartPlay();
  // Like LoadLevel, with a description given as text (tools and tests load files from outside the
  // store); source names it in error messages.
  void LoadLevelFromText(std::string_view text, const std::string& source);
  // Like LoadLevelFromText, with the description already read (tools and tests that make one).
  void LoadLevelFromData(const LevelData& data, const std::string& source);
  // The source of the level last loaded by LoadLevelFromText; empty while the level is one of the list.
  const std::string& TextSource() const { return textSource; }
  // The number of the level of the list last loaded (after a number outside the list became 1); 0
  // while none was, or the level came from a text.
  int PlayedLevelNum() const { return playedLevelNum; }
  // Checks a description against the configuration and templates; faults are reported.
  bool Validate(const LevelData& data, const std::string& source) const;

  // The store level description texts are read from; given by the boot code.
  void SetStore(engine::ResourceStore& value) { store = &value; }

 private:
  // Clears the level for one given from outside the list; false, reported, without a level.
  bool ClearForSource(const std::string& source);
  // Generates a read description and schedules its collection.
  void Build(const LevelData& data, const std::string& source);
  // Parts of the obstacle template, which every obstacle description must cover.
  std::optional<size_t> ObstaclePartCount() const;
  // The save's current level becomes 1 when it was the number asked for, and the captions follow.
  void RecordLevelOne(int asked);

  engine::ResourceStore* store = nullptr;
  std::string textSource;
  int playedLevelNum = 0;
};

}  // namespace game
