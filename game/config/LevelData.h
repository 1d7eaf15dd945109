#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"

// The records of a level description, filled by ReadLevelData (LevelReader.h) and read-only after.
namespace game {

// Polymorphic so that a building can tell which kind of description it was given.
struct BuildingData {
  virtual ~BuildingData() = default;
  BuildingData() = default;
  BuildingData(const BuildingData&) = default;
  BuildingData& operator=(const BuildingData&) = default;
  BuildingData(BuildingData&&) = default;
  BuildingData& operator=(BuildingData&&) = default;

  int32_t I = 0;  // accepted and ignored: never read, whatever the description holds
  engine::Vec3 P{0, 0, 0};
  int32_t L = 0;
  int32_t ML = 0;
  bool CBI = false;
};

struct HouseData : BuildingData {
  int32_t WT = 0;
  float WS = 0;
  float CWC = 0;
  float SC = 0;
  float GL = 0;
};

struct TowerData : BuildingData {
  float AD = 0;
  float AR = 0;
  float SUpL = 0;
  float RUpL = 0;
  float BS = 0;
};

struct CharacterData {
  virtual ~CharacterData() = default;
  CharacterData() = default;
  CharacterData(const CharacterData&) = default;
  CharacterData& operator=(const CharacterData&) = default;
  CharacterData(CharacterData&&) = default;
  CharacterData& operator=(CharacterData&&) = default;

  int32_t PT = 0;
  int32_t PC = 0;
  std::vector<HouseData> H;
  std::vector<TowerData> T;
  // Accepted and ignored: always empty, whatever the description holds.
  std::vector<BuildingData> R, F, SF, FL;
};

struct AIData : CharacterData {
  float AD = 0;
  float MinRD = 0;
  float MaxRD = 0;
  int32_t BT = 0;  // accepted and ignored
};

struct ObstacleData {
  engine::Vec3 OPP{0, 0, 0};
  engine::Vec3 OPR{0, 0, 0};
  std::vector<engine::Vec3> OCP;
  std::vector<engine::Vec3> OCR;
  std::vector<bool> S;
};

struct LevelData {
  CharacterData Player;
  std::vector<AIData> AI;
  std::optional<CharacterData> Nplayer;
  std::vector<ObstacleData> Obst;
};

// One entry of the level configuration. LevelCfg is the resource path of the level description's
// text asset (the store has no text-asset kind for fields; the level system reads the text by path).
struct LevelConfig {
  std::shared_ptr<const engine::Template> LevelTemplate;
  std::string LevelCfg;

  static void Reflect(engine::FieldList<LevelConfig>& f);
};

// The level configuration asset; level n uses entry n - 1.
struct LevelSetting {
  static constexpr const char* Path = "ResCfgs/level/LevelSetting";
  std::vector<LevelConfig> levelConfigs;

  static void Reflect(engine::FieldList<LevelSetting>& f);
};

}  // namespace game
