/*
 * Turns a loaded level into ordered JSON for printing. DumpLevel walks the level's buildings,
 * players and obstacles and takes its labels from the small name helpers. BuildingIndex links the
 * lists: a player's owned buildings are written as positions in the level's building list, the
 * same numbers the building entries carry as their index.
 */
#include "apps/sim/LevelJson.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/level/Obstacle.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"

namespace sim {
namespace {

nlohmann::ordered_json Vec(const engine::Vec3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); }

// A dynamic_cast also matches derived classes, so the order decides the name: a type deriving from
// another in this chain has to be tested before it.
const char* TypeName(const game::Building& b) {
  if (dynamic_cast<const game::AttackHouse*>(&b)) return "AttackHouse";
  if (dynamic_cast<const game::House*>(&b)) return "House";
  if (dynamic_cast<const game::Tower*>(&b)) return "Tower";
  return "Building";
}

}  // namespace

std::string OwnerKind(const game::PlayerController* owner) {
  if (!owner) return "none";
  switch (owner->PlayerType()) {
    case game::PlayerType::Player: return "Player";
    case game::PlayerType::AI: return "AI";
    case game::PlayerType::Neutral: return "Neutral";
  }
  return "none";
}

// The color's numeric value picks the name, so kNames must keep the order of the enum: value 2
// prints Red. A missing owner, missing material data or a value outside 0 to 4 gives none.
std::string ColorName(const game::PlayerController* owner) {
  if (!owner || !owner->PlayerMaterialsData()) return "none";
  static const char* kNames[] = {"Blue", "Green", "Red", "Yellow", "Gray"};
  const int c = static_cast<int>(owner->PlayerMaterialsData()->color);
  return c >= 0 && c <= 4 ? kNames[c] : "none";
}

// Searches by identity in the level that the building's own game context holds now, so DumpLevel
// gets matching indices when it is given that same level.
int BuildingIndex(const game::Building* building) {
  if (!building) return -1;
  const game::Level* level = game::GameContext::Of(*building)->LevelSys->Level.Get();
  if (!level) return -1;
  const auto& list = level->buildings();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == building) return static_cast<int>(i);
  return -1;
}

nlohmann::ordered_json DumpLevel(const game::Level& level) {
  nlohmann::ordered_json out;
  out["buildings"] = nlohmann::ordered_json::array();
  out["players"] = nlohmann::ordered_json::array();
  out["obstacles"] = nlohmann::ordered_json::array();
  const auto& buildings = level.buildings();
  for (size_t i = 0; i < buildings.size(); ++i) {
    const game::Building* b = buildings[i].Get();
    // An empty slot is skipped but still counted: with slot 1 empty, the entries carry indices 0
    // and 2, so readers must go by index and not by place in the array.
    if (!b) continue;
    nlohmann::ordered_json j;
    j["index"] = i;
    j["type"] = TypeName(*b);
    j["owner"] = OwnerKind(b->Owner());
    j["color"] = ColorName(b->Owner());
    j["position"] = Vec(b->GetTransform().Position());
    j["level"] = b->Level();
    j["maxLevel"] = b->MaxLevel();
    j["stage"] = b->GetStage();
    j["wayNum"] = b->GetWayNum();
    j["ignorable"] = b->IsCanBeIgnoreToWin();
    out["buildings"].push_back(j);
  }
  for (const auto& ref : level.playerControllers()) {
    const game::PlayerController* p = ref.Get();
    if (!p) continue;
    nlohmann::ordered_json j;
    j["type"] = OwnerKind(p);
    j["color"] = ColorName(p);
    j["buildings"] = nlohmann::ordered_json::array();
    // A null reference becomes -1 here, not a shorter array.
    for (const auto& owned : p->OwnBuildings()) j["buildings"].push_back(BuildingIndex(owned.Get()));
    out["players"].push_back(j);
  }
  for (game::Obstacle* obstacle : level.GetSceneObject().GetComponentsInChildren<game::Obstacle>()) {
    nlohmann::ordered_json j;
    j["position"] = Vec(obstacle->GetTransform().Position());
    j["parts"] = nlohmann::ordered_json::array();
    const engine::Transform& t = obstacle->GetTransform();
    // Parts are the children of the obstacle's first child; without children the array stays
    // empty.
    if (t.ChildCount() > 0) {
      for (const engine::Transform* part : t.Children()[0]->Children()) {
        nlohmann::ordered_json pj;
        pj["position"] = Vec(part->Position());
        pj["active"] = part->GetSceneObject().ActiveSelf();
        j["parts"].push_back(pj);
      }
    }
    out["obstacles"].push_back(j);
  }
  return out;
}

}  // namespace sim
