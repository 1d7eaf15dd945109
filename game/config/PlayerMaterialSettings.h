/*
 * Holds one set of material paths per player colour, and the list that keeps those sets. Data
 * enters through the public members, which Reflect registers by name, and is read through
 * accessors that change nothing. A caller turns a colour number into a record with
 * GetPlayerMaterials and then takes the paths it needs. References and pointers handed out lead
 * into the settings object, which must therefore outlive their use.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Math.h"
#include "game/config/GameTypes.h"

namespace game {

// How one player colour is painted. Materials are resource paths until the renderer provides a
// material kind.
struct PlayerMaterialsData {
  game::PlayersColors color = game::PlayersColors::Blue;
  game::GameVisualType type = game::GameVisualType::Military;
  std::string defaultHouse;
  std::string attackHouse;
  std::string towerHouse;
  std::string rocketTowerMaterial;
  std::string rocketMaterial;
  std::string fortessMaterial;
  std::string fortessFlagMaterial;
  std::string speedTowerMaterial;
  std::string parachuteMaterial;
  // A record whose colour is never filled keeps 1 in all four components.
  engine::Vec4 wayColor{1, 1, 1, 1};

  game::PlayersColors Color() const { return color; }
  game::GameVisualType Type() const { return type; }
  const std::string& DefaultHouse() const { return defaultHouse; }
  const std::string& AttackHouse() const { return attackHouse; }
  const std::string& Tower() const { return towerHouse; }
  const std::string& RocketTowerMaterial() const { return rocketTowerMaterial; }
  const std::string& RocketMaterial() const { return rocketMaterial; }
  const std::string& FortessMaterial() const { return fortessMaterial; }
  const std::string& FortessFlagMaterial() const { return fortessFlagMaterial; }
  const std::string& SpeedTowerMaterial() const { return speedTowerMaterial; }
  const std::string& ParachuteMaterial() const { return parachuteMaterial; }
  // Returned by value, unlike the strings, so the caller's copy does not depend on the record's
  // lifetime.
  engine::Vec4 WayColor() const { return wayColor; }

  static void Reflect(engine::FieldList<PlayerMaterialsData>& f);
};

struct PlayerMaterialSettings {
  std::vector<PlayerMaterialsData> playerMaterials;

  const std::vector<PlayerMaterialsData>& PlayerMaterials() const { return playerMaterials; }

  // First record whose colour equals the description's "PC" (the visual theme plays no part);
  // null when none.
  const PlayerMaterialsData* GetPlayerMaterials(int32_t color) const;

  static void Reflect(engine::FieldList<PlayerMaterialSettings>& f);
};

}  // namespace game
