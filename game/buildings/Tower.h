#pragma once
#include "engine/render/MeshRenderer.h"
#include "game/buildings/Building.h"

namespace game {

// The building that shoots; it never holds a way. Its firing radius grows with the stage.
class Tower : public Building {
 public:
  static void Reflect(engine::FieldList<Tower>& f);

  void Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) override;
  void StartPlay() override;
  bool IsBlock(const Building&) const override { return false; }

  engine::MeshRenderer* ArtMeshRenderer() const { return artMeshRenderer.Get(); }
  engine::Transform* TowerRadiusTf() const;
  engine::Vec3 BulletPos() const { return bulletPos; }
  bool IsStart() const { return isStart; }
  engine::Transform* TargetTF() const;
  int32_t GetAttackPriority() const { return attackPriority; }
  float NextAttackTime() const { return nextAttackTime; }

  // Radius relay handlers: target choice among the enemies staying inside, and dropping a target that leaves.
  void OnTriggerStayRadius(engine::Collider& other);
  void OnTriggerExitRadius(engine::Collider& other);
  // Fires one bullet at the current target; false (nothing fired) while the scene's bullet budget is full.
  bool Attack();
  // Shots of all towers sound at most this often, so a battle of many towers does not drown the rest.
  static constexpr float kShotQuietSeconds = 0.15f;
  void Update() override;

 protected:
  void InitComponents() override;
  void InitEvent() override;
  void SetStageSkin() override;
  void StageChange() override { SetStageRadius(); }
  void SetWayNum() override { WayNum = 0; }
  void SetSkin(const ::game::PlayerMaterialsData& playerMaterials) override;

 private:
  void SetStageRadius();

  TowerData towerData;
  engine::Ref<engine::MeshRenderer> artMeshRenderer;
  // The mesh sits on the renderer itself, so the filter is the same component.
  engine::Ref<engine::MeshRenderer> artMeshFilter;
  engine::Ref<engine::Transform> towerRadiusTf;
  engine::Vec3 bulletPos{0, 0, 0};
  bool isStart = false;
  engine::Ref<engine::Transform> targetTF;
  int32_t attackPriority = 10000;
  float nextAttackTime = 0;
  bool bulletFaultLogged = false;
};

}  // namespace game
