#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "game/config/BuildingSettings.h"
#include "game/config/GameTypes.h"
#include "game/config/LevelData.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/shell/Interfaces.h"

namespace game {

class PlayerController;
class WayStandard;

// What a player can own on the map: level (= hit points), stage, owner, and the ways it holds.
class Building : public engine::Component, public IStartPlay, public IOwner, public IHP, public IAttackPriority {
 public:
  static void Reflect(engine::FieldList<Building>&) {}

  // The ways held, keyed by the building at the other end, in insertion order.
  using WayMap = std::vector<std::pair<engine::Ref<Building>, engine::Ref<WayStandard>>>;

  ~Building() override;

  ::game::BuildingsType BuildingsType() const { return buildingType; }
  PlayerController* Owner() const override;
  // The report group of the warriors this building sends: its id is the owner's side, so warriors
  // of one side are never paired by physics (they ignore each other), even after a capture.
  const std::shared_ptr<engine::ReportGroup>& SideGroup() const { return sideGroup; }
  engine::Vec3 WayPos() const { return wayPos; }
  engine::Vec3 SpawnPos() const { return spawnPos; }
  bool IsCanBeIgnoreToWin() const { return isCanBeIgnoreToWin; }
  bool IsMax() const { return isMax; }
  int HP() const override { return level; }
  int AttackPriority() const override { return kBuilding; }
  int32_t Level() const { return level; }
  int32_t MaxLevel() const { return maxLevel; }
  int32_t GetStage() const { return Stage; }
  int32_t GetWayNum() const { return WayNum; }
  const ::game::BuildingConfig* GetBuildingConfig() const { return buildingConfig; }
  const ::game::PlayerMaterialsData* PlayerMaterialsData() const { return playerMaterialsData; }
  const WayMap& GetWayMap() const { return wayMap; }
  engine::ParticleSystem* StageUpgradeEffect() const { return StageUpgradeFX.Get(); }
  engine::ParticleSystem* DebrisEffect() const { return DebrisFX.Get(); }
  engine::SceneObject* OnGameStartEffect() const { return OnGameStartFX.Get(); }

  // Way slots.
  int32_t RemainWayNum() const { return WayNum - static_cast<int32_t>(wayMap.size()); }
  WayStandard* NewWay() const;
  WayStandard* GetWay(const Building& building) const;
  // Refused (no change) when the key is already present or is this building.
  void AddWay(Building& building, WayStandard& wayStandard);
  void RemoveWay(const Building& building);
  virtual void CreateWay();
  // A way laid at once to endBuilding, or the contest of its way back when the owners differ.
  void CreateWay(Building& endBuilding);
  virtual void DestroyWay();
  void ClearAllWay();
  virtual bool IsBlock(const Building& otherBuilding) const;
  bool GetRandomWayTarget(engine::Vec3& target) const;

  // False once Init found its template or configuration lacking what it needs; the player
  // controller then leaves the building out of the match.
  bool IsUsable() const { return usable; }
  virtual void Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType);
  virtual void ChangeOwner(PlayerController& playerController);
  void Damage(int atk, PlayerController* playerController);
  void AddLevel();
  void StartPlay() override;
  void OnTriggerEnterHit(engine::Collider& other);

 protected:
  virtual void InitComponents();
  virtual void InitData(const BuildingData& buildingData);
  virtual void InitCfg();
  virtual void InitEvent() {}
  virtual void SetStageSkin() = 0;
  virtual void StageChange() {}
  virtual void SetWayNum() { WayNum = Stage; }
  virtual void SetSkin(const ::game::PlayerMaterialsData& playerMaterials);

  void SetLevel(int32_t l);
  void SetHouseUI();
  // The label's used-way dots only: a way laid or removed changes nothing else on the label.
  void RefreshUsedWayDots();

 public:
  // What the label shows as the level: "Max" when full, else the level in decimal.
  std::string LevelText() const;
  // The label anchor for the current stage.
  engine::Vec3 LabelPos() const;

 protected:
  // Subscribes OnTriggerEnterHit to the trigger relay of the child at path.
  void SubscribeHit(const char* path);
  // Looks of the configured stage (arts index Stage - 1); none when absent.
  std::shared_ptr<const engine::Mesh> StageMesh() const;
  std::shared_ptr<const engine::Material> LoadMaterial(const std::string& path) const;

  ::game::BuildingsType buildingType = ::game::BuildingsType::House;
  engine::Ref<PlayerController> owner;
  std::shared_ptr<engine::ReportGroup> sideGroup = std::make_shared<engine::ReportGroup>();
  engine::Vec3 uiPos{0, 0, 0};
  engine::Vec3 wayPos{0, 0, 0};
  engine::Vec3 spawnPos{0, 0, 0};
  // Colour and building records belong to the level system's configuration, which lives for the run.
  const ::game::PlayerMaterialsData* playerMaterialsData = nullptr;
  engine::Ref<engine::ParticleSystem> StageUpgradeFX;
  engine::Ref<engine::ParticleSystem> DebrisFX;
  engine::Ref<engine::SceneObject> OnGameStartFX;
  int32_t level = 0;
  int32_t maxLevel = 0;
  // Reports a missing part of the template or configuration (already logged) that leaves the building unusable.
  void MarkUnusable() { usable = false; }
  bool usable = true;
  int32_t Stage = 0;
  int32_t WayNum = 0;
  bool isCanBeIgnoreToWin = false;
  WayMap wayMap;
  const ::game::BuildingConfig* buildingConfig = nullptr;
  bool isMax = false;
  engine::Ref<WayStandard> newWay;
};

}  // namespace game
