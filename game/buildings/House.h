#pragma once
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/buildings/Building.h"
#include "game/config/WarriorSettings.h"
#include "game/config/WarriorSkinSettings.h"

namespace game {

// The building that makes warriors along its ways, and grows while it holds none.
class House : public Building {
 public:
  static void Reflect(engine::FieldList<House>& f);

  void Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) override;
  void StartPlay() override;

  ::game::WarriorType WarriorType() const { return warriorType; }
  const WarriorSkinData* GetWarriorSkinData() const { return warriorSkinData; }
  const WarriorParamsConfig* GetWarriorParamsConfig() const { return warriorParamsConfig; }
  const std::shared_ptr<const engine::Material>& WarriorMat() const { return warriorMat; }
  engine::MeshRenderer* ArtMeshRenderer() const { return artMeshRenderer.Get(); }
  bool IsStart() const { return isStart; }
  float Progress() const { return progress; }
  float GlTotalTime() const { return glTotalTime; }
  // Production per second at the current stage and way count.
  float ProductionRate() const;

  void Update() override;

 protected:
  void InitComponents() override;
  void InitData(const BuildingData& buildingData) override;
  void InitCfg() override;
  void InitEvent() override;
  void SetStageSkin() override;
  void StageChange() override {}
  void SetSkin(const ::game::PlayerMaterialsData& playerMaterials) override;
  // The skin's material for the colour; shared by House and AttackHouse looks.
  void SetWarriorMat(const ::game::PlayerMaterialsData& playerMaterials);
  // One warrior per way, all in this frame; false (and nothing made) while the scene's warrior budgets
  // have no room for the whole wave, which then waits.
  bool CreateWarrior();
  // Logs a fault of this house's warrior configuration the first time only.
  void ReportWarriorFault(const std::string& what);

  HouseData houseData;
  engine::Ref<engine::MeshRenderer> artMeshRenderer;
  // The mesh sits on the renderer itself, so the filter is the same component.
  engine::Ref<engine::MeshRenderer> artMeshFilter;
  const WarriorSkinData* warriorSkinData = nullptr;
  std::shared_ptr<const engine::Material> warriorMat;
  ::game::WarriorType warriorType = ::game::WarriorType::Default;
  const WarriorParamsConfig* warriorParamsConfig = nullptr;
  float spwanWarriorSpeed = 0;
  float coefficientByWayCount = 0;
  float spwanCoefficient = 0;
  float glTime = 0;
  bool isStart = false;
  float progress = 0;
  float glTotalTime = 0;
  bool warriorFaultLogged = false;
};

// A house that shows its stage with pips and staged parts instead of one mesh per stage.
class AttackHouse : public House {
 public:
  static void Reflect(engine::FieldList<AttackHouse>& f);

  engine::Ref<engine::MeshRenderer> Art;
  std::vector<engine::Ref<engine::MeshRenderer>> Pips;
  std::vector<engine::Ref<engine::MeshRenderer>> SecondArts;
  std::vector<engine::Ref<engine::MeshRenderer>> ThirdArts;
  engine::Ref<engine::MeshRenderer> window;

 protected:
  void SetStageSkin() override;
  void SetSkin(const ::game::PlayerMaterialsData& playerMaterials) override;
};

}  // namespace game
