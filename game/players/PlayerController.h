#pragma once
#include <cstdint>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/config/BuildingSettings.h"
#include "game/config/GameTypes.h"
#include "game/config/LevelData.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/shell/Interfaces.h"

namespace game {

class Building;

// One side of a match: its colour, its kind, and the buildings it owns now (in the order gained).
class PlayerController : public engine::Component, public IStartPlay {
 public:
  static void Reflect(engine::FieldList<PlayerController>&) {}

  const ::game::PlayerMaterialsData* PlayerMaterialsData() const { return playerMaterialsData; }
  const std::vector<engine::Ref<Building>>& OwnBuildings() const { return ownBuildings; }
  ::game::PlayerType PlayerType() const { return playerType; }
  // The report-group id of its warriors: from Init on, non-zero and unique to this controller in its
  // game, numbered in the order the game made its sides; 0 (no group) before.
  uint32_t SideId() const { return sideId; }

  virtual void Init(const CharacterData& characterData);
  void StartPlay() override {}

  void AddOwnBuilding(Building& building);
  void RemoveOwnBuilding(Building& building);
  bool IsOwnBuilding(const Building& building) const;
  int32_t AllBuildingHP() const;

 protected:
  virtual void InitBuildings(const CharacterData& characterData);

 private:
  template <class Data>
  void GenerateBuildings(const std::vector<Data>& buildingDatas, BuildingsType buildingsType);

  // Shared configuration held by the level system for the whole run.
  const ::game::PlayerMaterialsData* playerMaterialsData = nullptr;
  std::vector<engine::Ref<Building>> ownBuildings;
  ::game::PlayerType playerType = ::game::PlayerType::Player;
  uint32_t sideId = 0;
};

class NeutralPlayerController : public PlayerController {
 public:
  static void Reflect(engine::FieldList<NeutralPlayerController>& f);
};

}  // namespace game
