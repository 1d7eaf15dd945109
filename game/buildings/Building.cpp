/*
 * Runs a building through a match: setup from its record, growth, damage, capture, and the ways it
 * holds to other buildings. Init must come first, because it fills the configuration, the level
 * and the first stage that the rest reads. Damage and AddLevel change the level and then pass it
 * to SetLevel, which derives the stage and, when that changes, the way count and looks. Capture
 * drops the ways before switching owner. Labels are not touched directly: changes go out through
 * the context's matchSignals.
 */
#include "game/buildings/Building.h"

#include "game/shell/GameEvents.h"
#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/LevelServices.h"
#include "game/shell/MatchState.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/shell/Tools.h"
#include "game/shell/TriggerEvent.h"
#include "game/shell/FeedbackFX.h"
#include "game/ways/WayStandard.h"

namespace game {
namespace {

// Can be null, so callers test the result before using it.
MatchState* CurrentLevel(const engine::Component& of) { return GameContext::Of(of)->Levels->Match(); }

// Having no current match counts as not ended, so growth and label updates still go through.
bool MatchEnded(const engine::Component& of) {
  const MatchState* level = CurrentLevel(of);
  return level && level->IsEnd();
}

}  // namespace

// Warriors outlive their house by a moment: with it gone their side reads as nobody, so no group.
Building::~Building() { sideGroup->id = 0; }

PlayerController* Building::Owner() const { return owner.Get(); }

// The order matters: InitData supplies level and maxLevel, which the closing SetLevel needs. Stage
// is still 0 at that point, so a first SetLevel sees a change and sets up way count and skin.
void Building::Init(const BuildingData& buildingData, ::game::BuildingsType buildingsType) {
  buildingType = buildingsType;
  InitCfg();
  InitComponents();
  InitData(buildingData);
  InitEvent();
  SetLevel(level);
}

// A missing record marks the building unusable but does not stop Init, so later readers of
// buildingConfig have to test it for null.
void Building::InitCfg() {
  const LevelServices* levelSys = GameContext::Of(*this)->Levels.Get();
  buildingConfig = levelSys->BuildingSetting ? levelSys->BuildingSetting->GetBuildingConfig(buildingType) : nullptr;
  if (!buildingConfig) {
    engine::Log::Error("Building \"" + GetSceneObject().Name() + "\": BuildingSettings has no record of type " +
                       std::to_string(static_cast<int>(buildingType)));
    MarkUnusable();
  }
}

void Building::InitComponents() {}

void Building::InitData(const BuildingData& buildingData) {
  level = buildingData.L;
  maxLevel = buildingData.ML;
  isCanBeIgnoreToWin = buildingData.CBI;
}

// Reaching maxLevel gives stage 3 whatever the number; below it, 10 and 30 are the thresholds.
// With maxLevel 50, level 9 is stage 1, 10 is stage 2 and 30 is stage 3, while a building with
// maxLevel 5 jumps from stage 1 to 3 at level 5.
void Building::SetLevel(int32_t l) {
  const int32_t oldStage = Stage;
  level = l;
  int32_t newStage = 1;
  if (l >= maxLevel) {
    newStage = 3;
    isMax = true;
  } else {
    isMax = false;
    newStage = l >= 30 ? 3 : (l >= 10 ? 2 : 1);
  }
  Stage = newStage;
  // isMax is already up to date here, as it can change without a change of stage: 49 to 50 of 50
  // stays at stage 3.
  if (newStage == oldStage) return;
  SetWayNum();
  SetStageSkin();
  StageChange();
  // The effect and sound mark a rise only. Setup (old stage 0) and a fall through damage change
  // the looks silently.
  if (oldStage != 0 && oldStage < newStage) {
    if (auto* fx = StageUpgradeFX.Get()) fx->Play();
    GameContext::Of(*this)->AudioSvc->PlayAudioByAuSource(GetTransform(), PathDefine::HouseStageUp, "HouseStageUp", 0);
  }
}

// Emptying a building and capturing it take separate hits. At level 3, a hit of 5 leaves level 0
// with the same owner; the next hit that carries a controller captures. At level 0 a hit without a
// controller changes neither level nor owner.
void Building::Damage(int atk, PlayerController* playerController) {
  if (auto* fx = DebrisFX.Get()) {
    // Read before any capture below, so the debris has the colour of the side being hit, or white
    // when no colour record is set.
    const engine::Vec4 c = playerMaterialsData ? playerMaterialsData->wayColor : engine::Vec4(1, 1, 1, 1);
    fx->GetMaterial().SetMainColor(engine::Color(c.x, c.y, c.z, 1.0f));
    fx->Play();
  }
  if (level != 0) {
    // Subtracting in 64 bits keeps an extreme atk from overflowing before the result is clamped to
    // zero or more.
    level = std::max(engine::Saturate32(int64_t{level} - atk), 0);
    GameEvents::Report(GetScene(), {.name = "building_damaged", .building = this, .owner = playerController});
    if (auto* l = CurrentLevel(*this)) l->SetProgress(true);
  } else if (playerController) {
    // Kept now because ChangeOwner overwrites owner, while the shake and the capture report still
    // need the loser.
    PlayerController* previous = owner.Get();
    // Ways go while the building still belongs to the old side, so none is carried over to the new
    // owner.
    ClearAllWay();
    ChangeOwner(*playerController);
    if (const auto* taken = playerController->PlayerMaterialsData()) {
      const engine::Color colour(taken->wayColor);
      FeedbackFX::Play(GetScene(), FeedbackFX::kCaptureBurst, GetTransform().Parent(), GetTransform().Position(), &colour);
    }
    AudioSvc& audio = *GameContext::Of(*this)->AudioSvc;
    audio.PlayAudioByAuSource(GetTransform(), PathDefine::CaptureMusic, "BuildingCaptured", 0);
    if (previous && previous->PlayerType() == ::game::PlayerType::Player) audio.ShakeLow();
    GameEvents::Report(GetScene(),
                       {.name = "building_captured", .building = this, .owner = playerController, .previous = previous});
    // Checked only after ChangeOwner has updated both players' building lists.
    if (auto* l = CurrentLevel(*this)) l->CheckWinFail();
  }
  SetLevel(level);
  SetHouseUI();
}

// maxLevel is a threshold here, not a cap: 50 of 50 becomes 51, still shown as "Max", and the
// surplus absorbs later damage. The addition saturates rather than wrapping.
void Building::AddLevel() {
  if (MatchEnded(*this)) return;
  level = engine::SaturatingAdd(level, 1);
  if (level >= maxLevel) {
    GameContext::Of(*this)->AudioSvc->PlayAudioByAuSource(GetTransform(), PathDefine::HouseMaxMusic, "HouseMax", 0);
  }
  // Growth and reinforcement move the shares as much as damage does: a bar set only at start and on
  // damage shows a lead that is long gone.
  if (auto* l = CurrentLevel(*this)) l->SetProgress(true);
  SetLevel(level);
  SetHouseUI();
}

// The old owner must drop the building before the reference is replaced. The side id is written
// into the existing group, not a new one, so everything sharing that group sees the new side at
// once.
void Building::ChangeOwner(PlayerController& playerController) {
  if (PlayerController* previous = owner.Get()) previous->RemoveOwnBuilding(*this);
  owner = &playerController;
  sideGroup->id = playerController.SideId();
  playerController.AddOwnBuilding(*this);
  if (const auto* materials = playerController.PlayerMaterialsData()) {
    SetSkin(*materials);
  } else {
    engine::Log::Error("Building \"" + GetSceneObject().Name() + "\": its owner has no colour record");
  }
}

void Building::SetSkin(const ::game::PlayerMaterialsData& playerMaterials) { playerMaterialsData = &playerMaterials; }

std::string Building::LevelText() const { return level >= maxLevel ? "Max" : std::to_string(level); }

// Stage 1 sits at uiPos itself and each later stage adds one step: a step of (0, 0.5, 0) lifts the
// stage 3 label by 1. Without a record the label stays at uiPos.
engine::Vec3 Building::LabelPos() const {
  const engine::Vec3 step = buildingConfig ? buildingConfig->uIPosStep : engine::Vec3(0);
  return uiPos + step * static_cast<float>(Stage - 1);
}

// Silent once the match has ended, so labels keep their last state.
void Building::SetHouseUI() {
  if (MatchEnded(*this)) return;
  GameContext::Of(*this)->matchSignals.buildingChanged.Invoke(*this);
}

// buildingShown goes out before the first buildingChanged, so listeners learn of the building
// before its updates.
void Building::StartPlay() {
  const PlayerController* o = owner.Get();
  if (o && o->PlayerType() == ::game::PlayerType::Player) {
    if (auto* fx = OnGameStartFX.Get()) fx->SetActive(true);
  }
  GameContext::Of(*this)->matchSignals.buildingShown.Invoke(*this);
  SetHouseUI();
}

// The receiver may sit on a parent of the collider that touched; objects without one are ignored.
void Building::OnTriggerEnterHit(engine::Collider& other) {
  if (auto* receiver = other.GetSceneObject().GetComponentInParent<ITriggerEnterBuilding>(true)) {
    receiver->TriggerEnterBuilding(*this);
  }
}

// A missing child and a child without a relay are treated alike: without the subscription no
// arrival would be noticed, so the building is marked unusable.
void Building::SubscribeHit(const char* path) {
  engine::Transform* hit = GetTransform().Find(path);
  auto* relay = hit ? hit->GetSceneObject().GetComponent<TriggerEvent>() : nullptr;
  if (!relay) {
    engine::Log::Error("Building \"" + GetSceneObject().Name() + "\": no TriggerEvent at \"" + path + "\"");
    MarkUnusable();
    return;
  }
  relay->TriggerEnterHandler.Subscribe(this, &Building::OnTriggerEnterHit);
}

// Stage is checked from both ends: 0, before the first SetLevel, would wrap to a huge index, and
// stage 3 with only two arts would read past the end.
std::shared_ptr<const engine::Mesh> Building::StageMesh() const {
  if (!buildingConfig || Stage < 1 || static_cast<size_t>(Stage) > buildingConfig->arts.size()) {
    engine::Log::Error("Building \"" + GetSceneObject().Name() + "\": BuildingSettings \"arts\" has no entry for stage " +
                       std::to_string(Stage));
    return nullptr;
  }
  const std::string& path = buildingConfig->arts[static_cast<size_t>(Stage - 1)];
  return GameContext::Of(*this)->ResSvc->LoadMesh(path, true);
}

std::shared_ptr<const engine::Material> Building::LoadMaterial(const std::string& path) const {
  return GameContext::Of(*this)->ResSvc->LoadMaterial(path, true);
}

// Way slots.

WayStandard* Building::NewWay() const { return newWay.Get(); }

// Null means either no entry for that building or an entry whose way no longer resolves.
WayStandard* Building::GetWay(const Building& building) const {
  for (const auto& [key, way] : wayMap)
    if (key.Get() == &building) return way.Get();
  return nullptr;
}

// Keys must stay unique, since GetWay stops at the first match and RemoveWay erases just one
// entry.
void Building::AddWay(Building& building, WayStandard& wayStandard) {
  if (&building == this) return;
  for (const auto& entry : wayMap)
    if (entry.first.Get() == &building) return;
  wayMap.emplace_back(&building, &wayStandard);
  RefreshUsedWayDots();
}

// An unknown building is harmless, though the label signal is still sent.
void Building::RemoveWay(const Building& building) {
  auto it = std::find_if(wayMap.begin(), wayMap.end(), [&](const auto& e) { return e.first.Get() == &building; });
  if (it != wayMap.end()) wayMap.erase(it);
  RefreshUsedWayDots();
}

void Building::RefreshUsedWayDots() {
  GameContext::Of(*this)->matchSignals.buildingWaysChanged.Invoke(*this);
}

// Lays a way of zero length, both ends at wayPos, and leaves it in newWay for the caller to
// stretch. wayMap is not changed here.
void Building::CreateWay() {
  const auto& tpl = buildingConfig ? buildingConfig->wayTemplate : nullptr;
  if (!tpl) {
    engine::Log::Error("Building \"" + GetSceneObject().Name() + "\": BuildingSettings has no \"wayTemplate\"");
    return;
  }
  engine::InstantiateParams params;
  params.parent = GetTransform().Parent();
  params.position = wayPos;
  params.rotation = engine::Quat(1, 0, 0, 0);
  engine::SceneObject* object = tpl->Instantiate(GetScene(), params);
  newWay = object ? object->GetComponent<WayStandard>() : nullptr;
  WayStandard* way = newWay.Get();
  if (!way) {
    engine::Log::Error("Building: way template \"" + tpl->Path() + "\" has no WayStandard");
    // The instance already exists in the scene, so it has to be destroyed or it would stay there
    // unowned.
    if (object) GetScene().Destroy(object);
    return;
  }
  const ::game::PlayerMaterialsData* materials = owner ? owner->PlayerMaterialsData() : nullptr;
  way->Init(materials ? engine::Color(materials->wayColor) : engine::Color(1, 1, 1, 1), *this);
  if (!way->IsUsable()) {  // its template lacks the lines or their relays (logged by the way)
    GetScene().Destroy(object);
    newWay = nullptr;
    return;
  }
  way->SetNormalStartPos(wayPos);
  way->SetNormalEndPos(wayPos);
}

// Suppose A already has a way to B and B now calls this with A. With different owners, B's line is
// added to A's way and no second way is made. With the same owner, A's way is destroyed and B lays
// its own, which reverses the direction.
void Building::CreateWay(Building& endBuilding) {
  if (WayStandard* back = endBuilding.GetWay(*this)) {
    if (Owner() != endBuilding.Owner()) {
      const ::game::PlayerMaterialsData* materials = owner ? owner->PlayerMaterialsData() : nullptr;
      back->AddLine(materials ? engine::Color(materials->wayColor) : engine::Color(1, 1, 1, 1), *this);
      return;
    }
    back->Destroy(endBuilding);
  }
  CreateWay();
  WayStandard* way = newWay.Get();
  if (!way) return;
  way->SetNormalEndPos(endBuilding.WayPos());
  way->SetEndBuilding(endBuilding);
}

// The request check avoids asking for the same object's destruction twice.
void Building::DestroyWay() {
  WayStandard* way = newWay.Get();
  if (way && !way->GetSceneObject().IsDestroyRequested()) GetScene().Destroy(&way->GetSceneObject());
}

void Building::ClearAllWay() {
  // Works on a copy, so that an entry erased from wayMap while a way is being destroyed cannot
  // invalidate the loop.
  std::vector<engine::Ref<WayStandard>> ways;
  ways.reserve(wayMap.size());
  for (const auto& entry : wayMap) ways.push_back(entry.second);
  for (const auto& ref : ways)
    if (WayStandard* way = ref.Get()) way->Destroy(*this);
  // Also drops entries whose way no longer resolved and was skipped above.
  wayMap.clear();
  SetHouseUI();
}

// Casts a ray between the two way points and needs all hits, because the end buildings themselves
// may be struck first. Any other building, or a hit belonging to no building, blocks.
bool Building::IsBlock(const Building& otherBuilding) const {
  auto* physics = GetScene().GetSystem<engine::PhysicsWorld>();
  if (!physics) return false;
  const engine::Vec3 from = wayPos;
  const engine::Vec3 delta = otherBuilding.WayPos() - from;
  const float distance = glm::length(delta);
  // Coincident points have no direction, and dividing by this distance below would give invalid
  // numbers.
  if (distance <= 0.0f) return false;
  const engine::LayerMask mask = physics->Mask({"Building", "Obstacle", "Water"});
  for (const engine::RaycastHit& hit : physics->RaycastAll(from, delta / distance, distance, mask)) {
    const Building* b = hit.object ? hit.object->GetComponentInParent<Building>(true) : nullptr;
    if (!b || (b != this && b != &otherBuilding)) return true;
  }
  return false;
}

// On failure the target is left at zero, so callers must check the result. Only keys that still
// resolve take part; with three of them the bounds passed are 0 and 2.
bool Building::GetRandomWayTarget(engine::Vec3& target) const {
  target = engine::Vec3(0);
  if (wayMap.empty()) return false;
  std::vector<const Building*> keys;
  for (const auto& entry : wayMap)
    if (const Building* b = entry.first.Get()) keys.push_back(b);
  if (keys.empty()) return false;
  const int i = Tools::RandInt(GetScene(), 0, static_cast<int>(keys.size()) - 1);
  target = keys[static_cast<size_t>(i)]->WayPos();
  return true;
}

}  // namespace game
