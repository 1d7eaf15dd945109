/*
 * Names the fields of the building records for reflection and finds records by scanning them in
 * stored order. The lookups return pointers into buildingConfigs, so a result is valid only while
 * that vector is neither changed nor destroyed.
 */
#include "engine/assets/JsonFields.h"
#include "game/config/BuildingSettings.h"

namespace game {

void BuildingConfig::Reflect(engine::FieldList<BuildingConfig>& f) {
  f.Add("buildingsType", &BuildingConfig::buildingsType)
      .Add("uIPosStep", &BuildingConfig::uIPosStep)
      .Add("arts", &BuildingConfig::arts)
      .Add("houseUIType", &BuildingConfig::houseUIType)
      .Add("wayTemplate", &BuildingConfig::wayTemplate)
      .Add("warriorType", &BuildingConfig::warriorType)
      .Add("buildTemplate", &BuildingConfig::buildTemplate);
}

void BuildingSettings::Reflect(engine::FieldList<BuildingSettings>& f) {
  f.Add("buildingConfigs", &BuildingSettings::buildingConfigs);
}

// The argument is a plain number, so a value with no matching enumerator, such as 0, simply finds
// nothing and gives null.
const BuildingConfig* BuildingSettings::GetHouseConfig(int32_t warriorType) const {
  for (const auto& config : buildingConfigs)
    if (config.buildingsType == game::BuildingsType::House && static_cast<int32_t>(config.warriorType) == warriorType)
      return &config;
  return nullptr;
}

const BuildingConfig* BuildingSettings::GetBuildingConfig(game::BuildingsType type) const {
  for (const auto& config : buildingConfigs)
    if (config.buildingsType == type) return &config;
  return nullptr;
}

}  // namespace game
