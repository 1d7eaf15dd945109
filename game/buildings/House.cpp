/*
 * Runs a building that either sends out warriors or grows. Init keeps the description, and the
 * setup overrides find the matching records, child objects and skin. A missing child or building
 * record marks the house unusable, while a gap in the warrior records leaves it standing without
 * production. From then on Update drives it: with ways it fills progress and calls CreateWarrior
 * when full, without ways it counts time towards AddLevel. AttackHouse keeps that behaviour and
 * changes how stage and colour are shown.
 */
#include "game/buildings/House.h"

#include "engine/assets/JsonFields.h"
#include "game/shell/GameEvents.h"
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/config/LevelLimits.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/LevelServices.h"
#include "game/shell/MatchState.h"
#include "game/ways/DefaultWarrior.h"

namespace game {
namespace {

// One message covers both a missing child and a child without the component. Both come back as
// null, and the caller decides what that means for the house.
template <class T>
T* ChildComponent(engine::Transform& root, const char* path, const std::string& owner) {
  engine::Transform* child = root.Find(path);
  T* component = child ? child->GetSceneObject().GetComponent<T>() : nullptr;
  if (!component) engine::Log::Error(owner + ": no child \"" + path + "\" with the expected component");
  return component;
}

engine::Transform* Child(engine::Transform& root, const char* path, const std::string& owner) {
  engine::Transform* child = root.Find(path);
  if (!child) engine::Log::Error(owner + ": no child \"" + path + "\"");
  return child;
}

void Show(const engine::Ref<engine::MeshRenderer>& r, bool shown) {
  if (auto* renderer = r.Get()) renderer->GetSceneObject().SetActive(shown);
}

void Paint(const engine::Ref<engine::MeshRenderer>& r, const std::shared_ptr<const engine::Material>& material) {
  if (auto* renderer = r.Get()) renderer->SetSharedMaterial(material);
}

}  // namespace

void House::Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) {
  // The cast tells a house description from another kind; on a mismatch the base Init is not
  // reached.
  const auto* data = dynamic_cast<const HouseData*>(&buildingData);
  if (!data) {
    engine::Log::Error("请传入正确的HouseData");
    MarkUnusable();
    return;
  }
  // Stored ahead of the base Init because InitCfg and InitData read them. WT is cast unchecked, so
  // a number without a record shows up as a failed lookup in InitCfg.
  houseData = *data;
  warriorType = static_cast<::game::WarriorType>(data->WT);
  Building::Init(buildingData, buildingsType);
}

void House::InitCfg() {
  const LevelServices* levelSys = GameContext::Of(*this)->Levels.Get();
  buildingConfig = nullptr;
  if (levelSys->BuildingSetting) {
    // The first record matching both types wins. buildingConfig points into this vector, so the
    // settings must stay in place while the house uses them.
    for (const auto& config : levelSys->BuildingSetting->buildingConfigs) {
      if (config.buildingsType == buildingType && config.warriorType == warriorType) {
        buildingConfig = &config;
        break;
      }
    }
  }
  if (!buildingConfig) {
    engine::Log::Error("House \"" + GetSceneObject().Name() + "\": BuildingSettings has no record of type " +
                       std::to_string(static_cast<int>(buildingType)) + " with warriorType " +
                       std::to_string(static_cast<int>(warriorType)));
    MarkUnusable();
  }
}

void House::InitComponents() {
  Building::InitComponents();
  engine::Transform& root = GetTransform();
  const std::string who = "House \"" + GetSceneObject().Name() + "\"";
  artMeshRenderer = ChildComponent<engine::MeshRenderer>(root, "Art", who);
  artMeshFilter = artMeshRenderer;
  if (auto* t = Child(root, "UIPosition", who)) uiPos = t->Position();
  if (auto* t = Child(root, "WayPosition", who)) wayPos = t->Position();
  if (auto* t = Child(root, "SpawnPosition", who)) spawnPos = t->Position();
  StageUpgradeFX = ChildComponent<engine::ParticleSystem>(root, "StageUpdateParticles", who);
  if (auto* t = Child(root, "OnGameStartParticle", who)) OnGameStartFX = &t->GetSceneObject();
  DebrisFX = ChildComponent<engine::ParticleSystem>(root, "Debris", who);
  // Positions are copied out as plain vectors, which cannot show that their child was missing, so
  // these paths are looked up again. The components below can be tested for null directly.
  for (const char* path : {"UIPosition", "WayPosition", "SpawnPosition", "OnGameStartParticle"})
    if (!root.Find(path)) MarkUnusable();
  if (!artMeshRenderer || !StageUpgradeFX || !DebrisFX) MarkUnusable();
}

void House::InitData(const BuildingData& buildingData) {
  Building::InitData(buildingData);
  const LevelServices* levelSys = GameContext::Of(*this)->Levels.Get();
  warriorParamsConfig = levelSys->WarriorSettings ? levelSys->WarriorSettings->GetWarriorParamsConfig(warriorType) : nullptr;
  warriorSkinData = nullptr;
  if (levelSys->WarriorSkinSettings) {
    for (const auto& byType : levelSys->WarriorSkinSettings->defaultSkinsByGameType) {
      if (byType.visualType != GameVisualType::Military) continue;
      for (const auto& skin : byType.defaultSkins) {
        if (skin.warriorSkinType == warriorType) {
          warriorSkinData = &skin;
          break;
        }
      }
      // Ends the search at the first Military group, even when it held no skin for this warrior
      // type.
      break;
    }
  }
  // Neither gap makes the house unusable: CreateWarrior checks for both and makes nothing.
  if (!warriorParamsConfig) ReportWarriorFault("WarriorSettings has no \"warriorParamsConfig\" record");
  else if (!warriorSkinData) ReportWarriorFault("WarriorSkinSettings has no Military \"defaultSkins\" entry");
  spwanWarriorSpeed = houseData.WS;
  coefficientByWayCount = houseData.CWC;
  spwanCoefficient = houseData.SC;
  glTime = houseData.GL;
}

void House::InitEvent() { SubscribeHit("Physics/Hit"); }

void House::SetStageSkin() {
  if (auto* filter = artMeshFilter.Get())
    if (auto mesh = StageMesh()) filter->SetMesh(std::move(mesh));
}

void House::SetWarriorMat(const ::game::PlayerMaterialsData& playerMaterials) {
  // Cleared first, so a failed lookup after a change of owner cannot leave the previous colour's
  // material in use.
  warriorMat = nullptr;
  if (!warriorSkinData) return;
  if (auto path = warriorSkinData->GetMaterial(playerMaterials.color)) warriorMat = LoadMaterial(*path);
  if (!warriorMat)
    ReportWarriorFault("WarriorSkinSettings \"warriorSkinMaterialsData\" has no material for colour " +
                       std::to_string(static_cast<int>(playerMaterials.color)));
}

void House::ReportWarriorFault(const std::string& what) {
  // One flag serves every kind of warrior fault. CreateWarrior meets the same fault each time
  // progress fills and would otherwise repeat it in the log; a later, different fault stays silent
  // too.
  if (warriorFaultLogged) return;
  warriorFaultLogged = true;
  engine::Log::Error("House \"" + GetSceneObject().Name() + "\" (warriorType " +
                     std::to_string(static_cast<int>(warriorType)) + "): " + what + "; it makes no warriors");
}

float House::ProductionRate() const {
  const float n = static_cast<float>(wayMap.size());
  // The first way costs nothing and each further one slows production. With spwanWarriorSpeed
  // 0.25, coefficientByWayCount 0.2, stage 3 and two ways: 0.5 + 0.2 - 0.14 = 0.56 per second, a
  // wave about every 1.8 seconds.
  return 2.0f * spwanWarriorSpeed + 0.1f * static_cast<float>(Stage - 1) - 0.7f * coefficientByWayCount * (n - 1.0f);
}

void House::Update() {
  const MatchState* match = GameContext::Of(*this)->Levels->Match();
  const bool ended = match && match->IsEnd();
  if (ended) return;
  const float dt = GetScene().GetTime().deltaTime;
  if (!wayMap.empty()) {
    // The cap keeps at most one wave in store. When CreateWarrior returns false, progress stays at
    // 1 and the wave is tried again next frame.
    progress = std::min(progress + dt * ProductionRate(), 1.0f);
    if (progress >= 1.0f && CreateWarrior()) progress = 0;
    // Growth time does not survive having a way: once the last one is gone, the count starts from
    // zero.
    glTotalTime = 0;
    return;
  }
  const PlayerController* o = owner.Get();
  if (!isStart || isMax || (o && o->PlayerType() == PlayerType::Neutral)) return;
  // Higher stages count faster. With glTime 10 and spwanCoefficient 1 the threshold is 11, reached
  // in 11 seconds at stage 1 and in about 8.5 at stage 3, where time runs at 1.3.
  glTotalTime += dt * (1.0f + 0.15f * static_cast<float>(Stage - 1));
  if (glTotalTime >= glTime * spwanCoefficient * 1.1f) {
    AddLevel();
    glTotalTime = 0;
  }
}

bool House::CreateWarrior() {
  const auto* tpl = warriorSkinData ? warriorSkinData->warriorSkinTemplate.get() : nullptr;
  if (!warriorParamsConfig || !tpl || !warriorMat) {
    ReportWarriorFault(!warriorParamsConfig ? "no warrior parameters"
                       : !tpl               ? "its skin has no \"warriorSkinTemplate\""
                                            : "no warrior material for its owner's colour");
    // True although nothing was made: the caller then resets progress, so a broken configuration
    // is met once per cycle and not once per frame.
    return true;
  }
  // Ways whose target no longer exists are left out here and skipped again below, so the budget
  // check matches what will be made.
  size_t wave = 0;
  for (const auto& entry : wayMap)
    if (entry.first.Get()) ++wave;
  auto warriors = GetScene().Budget(SceneBudgets::kWarriors, SceneBudgets::kMaxWarriorsAlive);
  auto objects = GetScene().Budget(SceneBudgets::kWarriorObjects, SceneBudgets::kMaxWarriorObjectsAlive);
  const size_t perWarrior = tpl->ObjectCount();
  // Whole warriors are compared: 25 free objects at 8 per warrior give room for 3, so a wave of 4
  // waits. The max guards the division against a template that counts no objects.
  if (warriors->Free() < wave || objects->Free() / std::max<size_t>(perWarrior, 1) < wave) {
    ++warriors->refused;
    return false;
  }
  engine::InstantiateParams params;
  params.parent = GetTransform().Parent();
  params.position = spawnPos;
  params.rotation = engine::Quat(1, 0, 0, 0);
  for (const auto& [key, way] : wayMap) {
    Building* target = key.Get();
    if (!target) continue;
    engine::SceneObject* object = tpl->Instantiate(GetScene(), params);
    auto* warrior = object ? object->GetComponent<DefaultWarrior>() : nullptr;
    if (!warrior) {
      ReportWarriorFault("\"" + tpl->Path() + "\" has no DefaultWarrior on its root");
      if (object) GetScene().Destroy(object);
      // Warriors already made in this wave stay, and the rest of it is dropped.
      return true;
    }
    // Taken after the warrior exists, so a failed instantiation has nothing to give back; the
    // check above already found room for the wave. The shares then move into the warrior.
    engine::BudgetShare warriorShare(warriors), objectShare(objects);
    warriorShare.Take(1);
    objectShare.Take(perWarrior);
    warrior->HoldBudget(std::move(warriorShare), std::move(objectShare));
    warrior->Init(*warriorParamsConfig, warriorMat, *this, target->SpawnPos());
    GameEvents::Report(GetScene(), {.name = "warrior_spawned", .from = this, .to = target, .owner = Owner()});
  }
  return true;
}

void House::SetSkin(const ::game::PlayerMaterialsData& playerMaterials) {
  // The address is kept, not a copy, so the record must outlive its use by this house.
  playerMaterialsData = &playerMaterials;
  SetWarriorMat(playerMaterials);
  Paint(artMeshRenderer, LoadMaterial(playerMaterials.defaultHouse));
}

void House::StartPlay() {
  Building::StartPlay();
  isStart = true;
}

void AttackHouse::SetStageSkin() {
  // At stage 2 the pips with index 0 and 1 show. The window and the staged parts are exclusive to
  // their stage, while Art is left as it is.
  for (size_t i = 0; i < Pips.size(); ++i) Show(Pips[i], static_cast<int32_t>(i) < Stage);
  Show(window, Stage == 1);
  for (const auto& r : SecondArts) Show(r, Stage == 2);
  for (const auto& r : ThirdArts) Show(r, Stage == 3);
}

void AttackHouse::SetSkin(const ::game::PlayerMaterialsData& playerMaterials) {
  playerMaterialsData = &playerMaterials;
  SetWarriorMat(playerMaterials);
  const auto material = LoadMaterial(playerMaterials.attackHouse);
  // Hidden parts are painted as well, so a later stage change only has to switch them on.
  Paint(Art, material);
  for (const auto& r : SecondArts) Paint(r, material);
  for (const auto& r : ThirdArts) Paint(r, material);
  for (const auto& r : Pips) Paint(r, material);
  Paint(window, material);
}

void House::Reflect(engine::FieldList<House>& f) { f.Inherit<Building>(); }

void AttackHouse::Reflect(engine::FieldList<AttackHouse>& f) {
  f.Inherit<House>()
      .Add("Art", &AttackHouse::Art)
      .Add("Pips", &AttackHouse::Pips)
      .Add("SecondArts", &AttackHouse::SecondArts)
      .Add("ThirdArts", &AttackHouse::ThirdArts)
      .Add("window", &AttackHouse::window);
}

}  // namespace game
