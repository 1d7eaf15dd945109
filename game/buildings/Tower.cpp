/*
 * Runs a building that shoots at enemies within its radius. Physics reports from the child
 * "TowerRadius" reach the two trigger handlers, which keep the preferred target in targetTF and
 * its rank in attackPriority. Update drops a dead target and, when the interval has passed, calls
 * Attack, which places a Bullet and hands it the target. InitComponents has to run before
 * InitEvent, which subscribes through the radius child found there.
 */
#include "game/buildings/Tower.h"

#include "engine/assets/JsonFields.h"
#include "game/shell/GameEvents.h"
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Bullet.h"
#include "game/config/LevelLimits.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/shell/TriggerEvent.h"

namespace game {
namespace {

engine::Transform* Child(engine::Transform& root, const char* path, const std::string& owner) {
  engine::Transform* child = root.Find(path);
  if (!child) engine::Log::Error(owner + ": no child \"" + path + "\"");
  return child;
}

}  // namespace

engine::Transform* Tower::TowerRadiusTf() const { return towerRadiusTf.Get(); }
engine::Transform* Tower::TargetTF() const { return targetTF.Get(); }

void Tower::Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) {
  const auto* data = dynamic_cast<const TowerData*>(&buildingData);
  if (!data) {
    engine::Log::Error("请传入正确的TowerData");
    MarkUnusable();
    return;
  }
  // Copied ahead of the base Init, because SetStageRadius, a hook for stage changes, reads it.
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
  // The positions are plain vectors and cannot show that their child was missing, so these paths
  // are looked up again; the components are tested for null below.
  for (const char* path : {"TowerHouse/UIPosition", "TowerHouse/WayPosition", "TowerHouse/SpawnPosition",
                           "TowerHouse/BulletPosition", "TowerHouse/OnGameStartParticle"})
    if (!root.Find(path)) MarkUnusable();
  if (!artMeshRenderer || !StageUpgradeFX || !DebrisFX || !towerRadiusTf) MarkUnusable();
}

void Tower::InitEvent() {
  SubscribeHit("TowerHouse/Physics/Hit");
  engine::Transform* radius = towerRadiusTf.Get();
  auto* relay = radius ? radius->GetSceneObject().GetComponent<TriggerEvent>() : nullptr;
  // Without the relay no target would ever be reported, so the tower is marked unusable.
  if (!relay) {
    engine::Log::Error("Tower \"" + GetSceneObject().Name() + "\": no TriggerEvent at \"TowerRadius\"");
    MarkUnusable();
    return;
  }
  relay->TriggerStayHandler.Subscribe(this, &Tower::OnTriggerStayRadius);
  relay->TriggerExitHandler.Subscribe(this, &Tower::OnTriggerExitRadius);
}

void Tower::OnTriggerStayRadius(engine::Collider& other) {
  if (!targetTF.Get()) {
    // With no target held, the old rank must not block new ones. Any candidate below 10000 can now
    // be taken.
    attackPriority = 10000;
  } else if (attackPriority <= IAttackPriority::kMostPreferred) {
    // Nothing in range can be preferred to the target held: with a hundred towers over a crowded way
    // these reports are most of a step, and the lookups below most of a report.
    return;
  }
  // Reported for every enemy inside, every physics step: the priority decides first, so a tower that
  // holds its target looks up one interface per report, not three.
  const engine::SceneObject& object = other.GetSceneObject();
  const auto* priority = object.GetComponentInParent<IAttackPriority>(true);
  if (!priority) return;
  const int p = priority->AttackPriority();
  // Lower numbers are preferred, and a tie keeps the present target: holding 5, the tower ignores
  // another 5 but switches to a 3. This stops it from wavering between equals.
  if (p >= attackPriority) return;
  const auto* owned = object.GetComponentInParent<IOwner>(true);
  const auto* hp = object.GetComponentInParent<IHP>(true);
  if (!owned || !hp || owned->Owner() == Owner() || hp->HP() < 1) return;
  // Target and rank change together. The transform is that of the collider itself, which may sit
  // below the object with the HP; the exit handler compares the same transform.
  targetTF = &other.GetTransform();
  attackPriority = p;
}

void Tower::OnTriggerExitRadius(engine::Collider& other) {
  // The rank is left stale on purpose of the next stay report, which resets it when it finds no
  // target.
  if (targetTF.Get() == &other.GetTransform()) targetTF = nullptr;
}

void Tower::Update() {
  engine::Transform* target = targetTF.Get();
  if (!isStart || !target) return;
  if (const auto* hp = target->GetSceneObject().GetComponentInParent<IHP>(true); hp && hp->HP() <= 0) {
    targetTF = nullptr;
    return;
  }
  const float now = static_cast<float>(GetScene().GetTime().time);
  if (now > nextAttackTime && Attack()) {
    // Set only after Attack returns true, so a shot refused by a full budget is tried again next
    // frame. With AD 2, SUpL 1 and stage 3 the interval is 2 - 0.2 - 0.5 = 1.3 seconds.
    nextAttackTime = now + towerData.AD - 0.1f * towerData.SUpL * static_cast<float>(Stage - 1) - 0.5f;
  }
}

bool Tower::Attack() {
  // The place is taken before anything is created. Until it moves into the bullet, the local share
  // holds it, so the failure path below gives it back on return.
  engine::BudgetShare share(GetScene().Budget(SceneBudgets::kBullets, SceneBudgets::kMaxBulletsAlive));
  if (!share.Take(1)) return false;
  auto tpl = GameContext::Of(*this)->ResSvc->LoadTemplate(PathDefine::Bullet, true);
  engine::InstantiateParams params;
  params.parent = GetTransform().Parent();
  params.position = bulletPos;
  params.rotation = engine::Quat(1, 0, 0, 0);
  engine::SceneObject* object = tpl ? tpl->Instantiate(GetScene(), params) : nullptr;
  auto* bullet = object ? object->GetComponent<Bullet>() : nullptr;
  if (!bullet) {
    if (!bulletFaultLogged)
      engine::Log::Error(std::string(PathDefine::Bullet) + ": no bullet template with a Bullet on its root");
    bulletFaultLogged = true;
    if (object) GetScene().Destroy(object);
    // True although nothing was fired: the tower then waits a full interval before it tries the
    // template again, instead of doing so each frame.
    return true;
  }
  bullet->HoldBudget(std::move(share));
  const engine::Vec4 color = playerMaterialsData ? playerMaterialsData->wayColor : engine::Vec4(1, 1, 1, 1);
  // The target is passed on unchecked; Update calls Attack only while it holds one.
  bullet->Init(*this, color, towerData.BS, targetTF.Get());
  GameContext::Of(*this)->AudioSvc->PlayAudioByAuSource(GetTransform(), PathDefine::TowerShotMusic, "TowerShot",
                                                    kShotQuietSeconds);
  GameEvents::Report(GetScene(), {.name = "shot", .from = this, .owner = Owner()});
  return true;
}

void Tower::SetStageSkin() {
  if (auto* filter = artMeshFilter.Get())
    if (auto mesh = StageMesh()) filter->SetMesh(std::move(mesh));
}

void Tower::SetStageRadius() {
  // Worked out from AR each time, so repeated calls do not add up. With AR 4, RUpL 0.5 and stage
  // 3: 4 * (1 + 0.63 * 0.5 * 2) = 6.52, unless kMaxFiringRadius is smaller.
  const float s = std::min(towerData.AR * (1.0f + 0.63f * towerData.RUpL * static_cast<float>(Stage - 1)),
                           SceneBudgets::kMaxFiringRadius);
  if (auto* radius = towerRadiusTf.Get()) radius->SetLocalScale(engine::Vec3(s, s, s));
}

void Tower::SetSkin(const ::game::PlayerMaterialsData& playerMaterials) {
  // Kept by address, since Attack reads wayColor from it for later bullets; the record must
  // outlive that use.
  playerMaterialsData = &playerMaterials;
  if (auto* renderer = artMeshRenderer.Get()) renderer->SetSharedMaterial(LoadMaterial(playerMaterials.towerHouse));
}

void Tower::StartPlay() {
  Building::StartPlay();
  // Update holds fire until this is set, though the trigger handlers may already have chosen a
  // target.
  isStart = true;
}

void Tower::Reflect(engine::FieldList<Tower>& f) { f.Inherit<Building>(); }

}  // namespace game
