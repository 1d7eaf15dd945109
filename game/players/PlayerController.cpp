/*
 * Sets up one side of a match and keeps the list of buildings it owns. Init settles the id, the
 * colour and the kind, then generates the buildings, which are handed over through ChangeOwner.
 * The list changes only through AddOwnBuilding and RemoveOwnBuilding and holds references, so
 * readers must allow for an entry whose building is gone.
 */
#include "game/players/PlayerController.h"

#include <algorithm>
#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/shell/GameContext.h"
#include "game/shell/LevelServices.h"

namespace game {

void PlayerController::Init(const CharacterData& characterData) {
  // Before the buildings: ChangeOwner hands the id on to them.
  sideId = GameContext::Of(*this)->NewSideId();
  const LevelServices* levelSys = GameContext::Of(*this)->Levels.Get();
  // A missing record does not stop Init, but GenerateBuildings then destroys each building it
  // makes, so this side gets none from its description.
  playerMaterialsData = levelSys->PlayerMaterialSettings
                            ? levelSys->PlayerMaterialSettings->GetPlayerMaterials(characterData.PC)
                            : nullptr;
  if (!playerMaterialsData) {
    engine::Log::Error("PlayerController: no colour record for \"PC\" " + std::to_string(characterData.PC) +
                       " in PlayerMaterialSettings");
  }
  playerType = static_cast<::game::PlayerType>(characterData.PT);
  InitBuildings(characterData);
}

// Houses come before towers, and this order matters: FindAttackTarget takes the first own building
// that fits.
void PlayerController::InitBuildings(const CharacterData& characterData) {
  GenerateBuildings(characterData.H, BuildingsType::House);
  GenerateBuildings(characterData.T, BuildingsType::Tower);
}

template <class Data>
void PlayerController::GenerateBuildings(const std::vector<Data>& buildingDatas, BuildingsType buildingsType) {
  const LevelServices* levelSys = GameContext::Of(*this)->Levels.Get();
  const BuildingSettings* settings = levelSys->BuildingSetting.get();
  engine::Transform* parent = GetTransform().Parent();
  for (const Data& data : buildingDatas) {
    const BuildingConfig* config = nullptr;
    if (settings) {
      // The compile-time branch keeps data.WT out of the tower version, whose data need not have
      // such a member. Houses are configured per WT, towers by type alone.
      if constexpr (std::is_same_v<Data, HouseData>) {
        config = settings->GetHouseConfig(data.WT);
      } else {
        config = settings->GetBuildingConfig(buildingsType);
      }
    }
    if (!config || !config->buildTemplate) {
      engine::Log::Error("PlayerController: BuildingSettings has no buildTemplate for building type " +
                         std::to_string(static_cast<int>(buildingsType)));
      // A faulty entry is skipped and the remaining ones are still built.
      continue;
    }
    engine::InstantiateParams params;
    // Buildings become siblings of this controller, not its children.
    params.parent = parent;
    // The described height is dropped: P of (2, 5, 3) places the building at (2, 0, 3).
    params.position = engine::Vec3(data.P.x, 0.0f, data.P.z);
    engine::SceneObject* object = config->buildTemplate->Instantiate(GetScene(), params);
    Building* building = object ? object->GetComponent<Building>() : nullptr;
    if (!building) {
      engine::Log::Error("PlayerController: template \"" + config->buildTemplate->Path() + "\" has no building");
      continue;
    }
    building->Init(data, buildingsType);
    if (!building->IsUsable() || !playerMaterialsData) {
      // What is missing has been reported; a half-made building would only misbehave in play.
      engine::Log::Error("PlayerController: a building from \"" + config->buildTemplate->Path() +
                         "\" is left out of the match");
      GetScene().Destroy(object);
      continue;
    }
    // Comes last, so only a building that passed the checks above joins a side.
    building->ChangeOwner(*this);
  }
}

void PlayerController::AddOwnBuilding(Building& building) { ownBuildings.emplace_back(&building); }

void PlayerController::RemoveOwnBuilding(Building& building) {
  auto it = std::find(ownBuildings.begin(), ownBuildings.end(), engine::Ref<Building>(&building));
  // Erasing keeps the order of the rest, and a building that is not in the list is ignored. It
  // invalidates iterators, so do not call this while looping over OwnBuildings().
  if (it != ownBuildings.end()) ownBuildings.erase(it);
}

bool PlayerController::IsOwnBuilding(const Building& building) const {
  return std::any_of(ownBuildings.begin(), ownBuildings.end(),
                     [&](const engine::Ref<Building>& b) { return b.Get() == &building; });
}

int32_t PlayerController::AllBuildingHP() const {
  // Summed in 64 bits, so two buildings of 2,000,000,000 reach 4,000,000,000 without overflow
  // before the result is brought into 32 bits.
  int64_t sum = 0;
  for (const auto& b : ownBuildings)
    if (const Building* building = b.Get()) sum += building->HP();
  return engine::Saturate32(sum);
}

void NeutralPlayerController::Reflect(engine::FieldList<NeutralPlayerController>& f) { f.Inherit<PlayerController>(); }

}  // namespace game
