#include "game/buildings/Tower.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/shell/TriggerEvent.h"

namespace game {
namespace {

engine::Transform* Child(engine::Transform& root, const char* path, const std::string& owner) {
  engine::Transform* child = root.Find(path);
  if (!child) engine::Log::Error(owner + ": no child \"" + path + "\"");
  return child;
}

}  // namespace

void Tower::Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) {
  const auto* data = dynamic_cast<const TowerData*>(&buildingData);
  if (!data) {
    engine::Log::Error("请传入正确的TowerData");
    return;
  }
  towerData = *data;
  Building::Init(buildingData, buildingsType);
}

void Tower::InitComponents() {
  Building::InitComponents();
  engine::Transform& root = GetTransform();
  const std::string who = "Tower \"" + GetSceneObject().Name() + "\"";
  if (auto* t = Child(root, "TowerHouse/Art", who)) artMeshRenderer = t->GetSceneObject().GetComponent<engine::MeshRenderer>();
  if (!artMeshRenderer) engine::Log::Error(who + ": \"TowerHouse/Art\" has no MeshRenderer");
  artMeshFilter = artMeshRenderer;
  if (auto* t = Child(root, "TowerHouse/UIPosition", who)) uiPos = t->Position();
  if (auto* t = Child(root, "TowerHouse/WayPosition", who)) wayPos = t->Position();
  if (auto* t = Child(root, "TowerHouse/SpawnPosition", who)) spawnPos = t->Position();
  if (auto* t = Child(root, "TowerHouse/BulletPosition", who)) bulletPos = t->Position();
  if (auto* t = Child(root, "TowerHouse/StageUpdateParticles", who))
    StageUpgradeFX = t->GetSceneObject().GetComponent<engine::ParticleSystem>();
  if (auto* t = Child(root, "TowerHouse/Debris", who)) DebrisFX = t->GetSceneObject().GetComponent<engine::ParticleSystem>();
  if (auto* t = Child(root, "TowerHouse/OnGameStartParticle", who)) OnGameStartFX = &t->GetSceneObject();
  towerRadiusTf = Child(root, "TowerRadius", who);
}

void Tower::InitEvent() {
  SubscribeHit("TowerHouse/Physics/Hit");
  // The radius relay's stay and exit handlers (target choice) come with shooting.
  engine::Transform* radius = towerRadiusTf.Get();
  if (!radius || !radius->GetSceneObject().GetComponent<TriggerEvent>())
    engine::Log::Error("Tower \"" + GetSceneObject().Name() + "\": no TriggerEvent at \"TowerRadius\"");
}

void Tower::SetStageSkin() {
  if (auto* filter = artMeshFilter.Get())
    if (auto mesh = StageMesh()) filter->SetMesh(std::move(mesh));
}

void Tower::SetStageRadius() {
  const float s = towerData.AR * (1.0f + 0.63f * towerData.RUpL * static_cast<float>(Stage - 1));
  if (auto* radius = towerRadiusTf.Get()) radius->SetLocalScale(engine::Vec3(s, s, s));
}

void Tower::SetSkin(const ::game::PlayerMaterialsData& playerMaterials) {
  playerMaterialsData = &playerMaterials;
  if (auto* renderer = artMeshRenderer.Get()) renderer->SetSharedMaterial(LoadMaterial(playerMaterials.towerHouse));
}

void Tower::StartPlay() {
  Building::StartPlay();
  isStart = true;
}

}  // namespace game
