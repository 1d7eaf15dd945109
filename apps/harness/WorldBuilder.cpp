/*
 * Boots the game headless and fills it with a described level. The builder checks and stores the
 * description first; a refusal sets a flag that is not cleared, so Build then makes nothing. The
 * World boots the scene and either places the sides straight into the empty level or hands the
 * description to the level system. Ways come last, since they need the buildings at both ends.
 * Sides and buildings are found again by index, so the World records them in the builder's order.
 */
#include "apps/harness/WorldBuilder.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelGenerator.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/shell/PathDefine.h"
#include "game/ways/WayStandard.h"

namespace harness {

game::HouseData House(engine::Vec3 at, int level, int maxLevel, int warriorType) {
  game::HouseData h;
  h.P = at;
  h.L = level;
  h.ML = maxLevel;
  h.WT = warriorType;
  h.WS = 0.5f;
  h.CWC = 0.2f;
  h.SC = 1;
  h.GL = 2;
  return h;
}

game::TowerData Tower(engine::Vec3 at, int level, int maxLevel) {
  game::TowerData t;
  t.P = at;
  t.L = level;
  t.ML = maxLevel;
  t.AD = 1.5f;
  t.AR = 2;
  t.SUpL = 1;
  t.RUpL = 1;
  t.BS = 8;
  return t;
}

game::CharacterData Side(int type, int colour, std::vector<game::HouseData> houses, std::vector<game::TowerData> towers) {
  game::CharacterData c;
  c.PT = type;
  c.PC = colour;
  c.H = std::move(houses);
  c.T = std::move(towers);
  return c;
}

World::World(WorldOptions options) : headless({.dataDir = std::nullopt}), entered(options.entered) {
  // Set before the boot, because the first ask for a budget fixes its capacity and the boot may be
  // what asks.
  for (const auto& [name, capacity] : options.budgets) Scene().Budget(name, capacity);
  if (entered) {
    levelSys = headless.Boot() ? Game().LevelSys.Get() : nullptr;
  } else {
    levelSys = headless.BootWithoutEntering(options.windows);
  }
  if (!levelSys) {
    engine::Log::Error("World: the start scene did not come up; the world is empty");
    return;
  }
  level = levelSys->Level.Get();
  levelTF = level ? level->LevelTF.Get() : nullptr;
  if (!levelTF) {
    engine::Log::Error("World: the start scene has no level root");
    // Ready() looks at levelSys and not at levelTF, so a missing level root has to clear levelSys
    // as well.
    levelSys = nullptr;
    level = nullptr;
  }
}

World::World(const WorldBuilder& builder) : World(builder.options) {
  // At this point Ready() tells only whether the boot worked, as built still has its initial true.
  // The refused test also covers a World constructed directly from a builder, without Build.
  built = Ready() && !builder.refused && (entered ? Load(builder) : Place(builder));
  if (!built) return;
  // AddWay let in only ids of described buildings; the lookup counts on each of them having been
  // placed.
  for (const auto& [from, to] : builder.ways) LayWay(*BuildingOf(from), *BuildingOf(to));
}

bool World::Place(const WorldBuilder& builder) {
  for (const WorldBuilder::SideSpec& side : builder.sides)
    if (!AddSide(side.driver, *side.data)) return false;
  // Runs after the last side, so that the match state collects them all. A side that fails returns
  // before this.
  level->Init();
  return true;
}

bool World::Load(const WorldBuilder& builder) {
  // The description's own order: level generation places the human, the computer players, then
  // the neutral owner.
  game::LevelData data;
  for (size_t i = 0; i < builder.sides.size(); ++i) {
    const WorldBuilder::SideSpec& side = builder.sides[i];
    const bool last = i + 1 == builder.sides.size();
    // The first half is an exclusive or: side 0 must be the human and no later side may be. The
    // second half keeps an idle side at the end: Human, Idle, Computer stops at index 1, while
    // Human, Computer, Idle passes.
    if ((i == 0) != (side.driver == Driver::Human) || (side.driver == Driver::Idle && !last)) {
      engine::Log::Error("World: a level played from the start holds the human first, the computer players, then at "
                         "most one idle side; side " + std::to_string(i + 1) + " is out of that order");
      return false;
    }
    if (side.driver == Driver::Human) {
      data.Player = *side.data;
    } else if (side.driver == Driver::Computer) {
      game::AIData& ai = data.AI.emplace_back();
      if (const auto* given = dynamic_cast<const game::AIData*>(side.data.get())) {
        ai = *given;
      } else {
        // A plain description fills just the part both types share; what AIData adds keeps its
        // defaults.
        static_cast<game::CharacterData&>(ai) = *side.data;
      }
    } else {
      data.Nplayer = *side.data;
    }
  }
  levelSys->LoadLevelFromData(data, "the described level");
  headless.Frames(2);  // generation, then the collection it schedules
  const auto& listed = level->playerControllers();
  if (listed.size() != builder.sides.size()) {
    engine::Log::Error("World: the described level was not built");
    return false;
  }
  // Pairs controllers and descriptions by index, which needs the equal counts checked above and
  // the order enforced at the start.
  for (size_t i = 0; i < listed.size(); ++i) Keep(listed[i].Get(), builder.sides[i].data->H.size());
  return true;
}

engine::PhysicsWorld& World::Physics() { return *Scene().GetSystem<engine::PhysicsWorld>(); }

game::PlayerController* World::PlaceSide(Driver driver, const game::CharacterData& data) {
  if (!levelTF) return nullptr;
  const char* path = driver == Driver::Human      ? game::PathDefine::Player
                     : driver == Driver::Computer ? game::PathDefine::AI
                                                  : game::PathDefine::Neutral;
  game::PlayerController* controller = game::LevelGenerator::PlaceController(path, *levelTF, data);
  Keep(controller, data.H.size());
  return controller;
}

// The slot is added even for a null controller, so a side that failed still takes its number and
// later SideIds stay right.
void World::Keep(game::PlayerController* controller, size_t houses) {
  Placed& side = sides.emplace_back();
  side.controller = controller;
  side.houses = houses;
  if (controller)
    for (const auto& b : controller->OwnBuildings()) side.buildings.emplace_back(b);
}

game::PlayerController* World::SideOf(SideId side) const {
  return side.index < sides.size() ? sides[side.index].controller.Get() : nullptr;
}

game::Building* World::BuildingOf(BuildingId building) const {
  // A default BuildingId has the largest size_t as its side, so the id of a refused building ends
  // here with null.
  if (building.side >= sides.size()) return nullptr;
  const Placed& side = sides[building.side];
  // Towers follow the houses in one list: with 3 houses, tower 1 is at 3 + 1 = 4. The house count
  // is the one described, not a count of what was placed.
  const size_t at = building.tower ? side.houses + building.index : building.index;
  return at < side.buildings.size() ? side.buildings[at].Get() : nullptr;
}

void World::LayWay(game::Building& from, game::Building& to) {
  auto* way = Scene().CreateObject("Way", levelTF)->AddComponent<game::WayStandard>();
  from.AddWay(to, *way);
}

SideId WorldBuilder::AddSide(Driver driver, const game::CharacterData& data) {
  if (sides.size() >= kMaxSides) {
    engine::Log::Error("WorldBuilder: a level holds at most " + std::to_string(kMaxSides) + " sides; side " +
                       std::to_string(sides.size() + 1) + " is refused");
    refused = true;
    return {};
  }
  if (!Room(data.H.size() + data.T.size())) return {};
  // Copied by its real type. Copying an AIData as a CharacterData would cut off its own fields,
  // which Load looks for later.
  std::shared_ptr<game::CharacterData> copy;
  if (const auto* ai = dynamic_cast<const game::AIData*>(&data)) {
    copy = std::make_shared<game::AIData>(*ai);
  } else {
    copy = std::make_shared<game::CharacterData>(data);
  }
  sides.push_back({driver, std::move(copy)});
  return {sides.size() - 1};
}

BuildingId WorldBuilder::AddHouse(SideId side, const game::HouseData& house) {
  // The side is tested first, so a house for an unknown side does not use up room.
  if (!Known(side, "a house") || !Room(1)) return {};
  auto& houses = sides[side.index].data->H;
  houses.push_back(house);
  return {side.index, false, houses.size() - 1};
}

BuildingId WorldBuilder::AddTower(SideId side, const game::TowerData& tower) {
  if (!Known(side, "a tower") || !Room(1)) return {};
  auto& towers = sides[side.index].data->T;
  towers.push_back(tower);
  return {side.index, true, towers.size() - 1};
}

void WorldBuilder::AddWay(BuildingId from, BuildingId to) {
  if (!Known(from, "a way's start") || !Known(to, "a way's end")) return;
  if (from.side == to.side && from.tower == to.tower && from.index == to.index) {
    engine::Log::Error("WorldBuilder: a way from a building to itself is refused");
    refused = true;
    return;
  }
  ways.emplace_back(from, to);
}

bool WorldBuilder::Known(SideId side, const char* what) {
  if (side.index < sides.size()) return true;
  engine::Log::Error(std::string("WorldBuilder: ") + what + " for an unknown side is refused");
  refused = true;
  return false;
}

bool WorldBuilder::Known(BuildingId building, const char* what) {
  if (building.side < sides.size()) {
    const game::CharacterData& data = *sides[building.side].data;
    if (building.index < (building.tower ? data.T.size() : data.H.size())) return true;
  }
  engine::Log::Error(std::string("WorldBuilder: ") + what + " at an unknown building is refused");
  refused = true;
  return false;
}

bool WorldBuilder::Room(size_t more) {
  // The sum grows even when it passes the limit; that no longer matters, because the builder then
  // stays refused. Exactly kMaxBuildings still fits.
  buildings += more;
  if (buildings <= game::LevelLimits::kMaxBuildings) return true;
  engine::Log::Error("WorldBuilder: a level holds at most " + std::to_string(game::LevelLimits::kMaxBuildings) +
                     " buildings; " + std::to_string(buildings) + " are refused");
  refused = true;
  return false;
}

// Leaves the builder unchanged, so each call boots a separate world from the same description.
std::unique_ptr<World> WorldBuilder::Build() const {
  if (refused) return nullptr;  // reported where it was given
  auto world = std::make_unique<World>(*this);
  // The move must be written out: without it the conditional would have to copy the unique_ptr,
  // which does not compile.
  return world->Ready() ? std::move(world) : nullptr;
}

}  // namespace harness
