/*
 * Registers the fields of the per-colour material records by name and looks up the record for one
 * colour. The lookup walks the same list that the registration exposes, so the order of the
 * records decides which one wins when a colour appears twice.
 */
#include "engine/assets/JsonFields.h"
#include "game/config/PlayerMaterialSettings.h"

namespace game {

void PlayerMaterialsData::Reflect(engine::FieldList<PlayerMaterialsData>& f) {
  f.Add("color", &PlayerMaterialsData::color)
      .Add("type", &PlayerMaterialsData::type)
      .Add("defaultHouse", &PlayerMaterialsData::defaultHouse)
      .Add("attackHouse", &PlayerMaterialsData::attackHouse)
      .Add("towerHouse", &PlayerMaterialsData::towerHouse)
      .Add("rocketTowerMaterial", &PlayerMaterialsData::rocketTowerMaterial)
      .Add("rocketMaterial", &PlayerMaterialsData::rocketMaterial)
      .Add("fortessMaterial", &PlayerMaterialsData::fortessMaterial)
      .Add("fortessFlagMaterial", &PlayerMaterialsData::fortessFlagMaterial)
      .Add("speedTowerMaterial", &PlayerMaterialsData::speedTowerMaterial)
      .Add("parachuteMaterial", &PlayerMaterialsData::parachuteMaterial)
      .Add("wayColor", &PlayerMaterialsData::wayColor);
}

void PlayerMaterialSettings::Reflect(engine::FieldList<PlayerMaterialSettings>& f) {
  f.Add("playerMaterials", &PlayerMaterialSettings::playerMaterials);
}

// The enum is converted to an integer, not the argument to an enum, so a number that no record
// holds just runs through to null. The result points into the vector and is valid only while that
// vector stays unchanged.
const PlayerMaterialsData* PlayerMaterialSettings::GetPlayerMaterials(int32_t color) const {
  for (const auto& record : playerMaterials)
    if (static_cast<int32_t>(record.color) == color) return &record;
  return nullptr;
}

}  // namespace game
