#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "game/config/GameTypes.h"

namespace game {

// One building kind: its look per stage, its label, and the templates it places and lays.
// Meshes are resource paths until the renderer provides a mesh kind.
struct BuildingConfig {
  game::BuildingsType buildingsType = game::BuildingsType::House;
  engine::Vec3 uIPosStep{0, 0, 0};
  std::vector<std::string> arts;  // mesh paths for stage 1, 2, 3
  game::HouseUIType houseUIType = game::HouseUIType::Default;
  std::shared_ptr<const engine::Template> wayTemplate;
  game::WarriorType warriorType = game::WarriorType::Default;
  std::shared_ptr<const engine::Template> buildTemplate;

  game::BuildingsType BuildingsType() const { return buildingsType; }
  engine::Vec3 UIPosStep() const { return uIPosStep; }
  const std::vector<std::string>& Arts() const { return arts; }
  game::HouseUIType HouseUIType() const { return houseUIType; }
  const std::shared_ptr<const engine::Template>& WayTemplate() const { return wayTemplate; }
  game::WarriorType WarriorType() const { return warriorType; }
  const std::shared_ptr<const engine::Template>& BuildTemplate() const { return buildTemplate; }

  static void Reflect(engine::FieldList<BuildingConfig>& f);
};

struct BuildingSettings {
  std::vector<BuildingConfig> buildingConfigs;  // order matters: lookups take the first match

  const std::vector<BuildingConfig>& BuildingConfigs() const { return buildingConfigs; }

  // First record of type House whose warrior type equals the description's "WT"; null when none.
  const BuildingConfig* GetHouseConfig(int32_t warriorType) const;
  // First record of the given type, whatever its warrior type; null when none.
  const BuildingConfig* GetBuildingConfig(game::BuildingsType type) const;

  static void Reflect(engine::FieldList<BuildingSettings>& f);
};

}  // namespace game
