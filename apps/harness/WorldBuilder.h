#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/harness/HeadlessGame.h"
#include "engine/core/Ref.h"
#include "game/config/LevelData.h"
#include "game/config/LevelLimits.h"

namespace engine {
class PhysicsWorld;
class Transform;
}  // namespace engine

namespace game {
class Building;
class PlayerController;
}  // namespace game

namespace harness {

// Which shipped controller template drives a side: the human's (input), a computer player's (its
// behaviour tree) or the neutral one (nothing). A side's "PT" is its own: a neutral-driven side may
// count as a computer player.
enum class Driver { Human, Computer, Idle };

struct SideId {
  size_t index = static_cast<size_t>(-1);
};
// A building of a side, counted in the order it was added to it among its kind.
struct BuildingId {
  size_t side = static_cast<size_t>(-1);
  bool tower = false;
  size_t index = 0;
};

// A house and a tower as the tests and benchmarks use them: one warrior per way, half speed, the
// shipped production and defence values.
game::HouseData House(engine::Vec3 at, int level, int maxLevel, int warriorType = 1);
game::TowerData Tower(engine::Vec3 at, int level, int maxLevel);
game::CharacterData Side(int type, int colour, std::vector<game::HouseData> houses = {},
                         std::vector<game::TowerData> towers = {});

struct WorldOptions {
  // True: the game started as the player starts it (its first level loaded, the start window open),
  // then the described level loaded through the level system as a level file is, and collected.
  // Its sides are then the human first, the computer players, at most one idle side last.
  bool entered = false;
  // False: no windows, so nothing of the interface follows the level; ignored when entered.
  bool windows = true;
  // Scene budgets set before anything asks for them (name, capacity): the first ask sets a capacity.
  std::vector<std::pair<std::string, size_t>> budgets{};
};

class WorldBuilder;

// The shipped start scene booted headless with its services, an empty level under the level root and
// the sides the caller places (or the whole game entered, see WorldOptions): the level the tests and
// benchmarks play on.
class World {
 public:
  // An empty level.
  explicit World(WorldOptions options = {});
  // The level the builder describes: its sides placed in order, collected by the match state, its
  // ways laid.
  explicit World(const WorldBuilder& builder);

  // True when the start scene and its services came up and the description was built (the fault is
  // logged otherwise).
  bool Ready() const { return levelSys != nullptr && built; }

  engine::Scene& Scene() { return headless.Scene(); }
  game::GameContext& Game() { return headless.Game(); }
  game::GameApp& App() { return headless.App(); }
  engine::PhysicsWorld& Physics();
  HeadlessGame& Headless() { return headless; }

  // Places a side now, as level generation places one, with its buildings; not yet collected by the
  // match state. Null, reported, when the template is missing or drives no Controller.
  template <class Controller = game::PlayerController>
  Controller* AddSide(Driver driver, const game::CharacterData& data) {
    return dynamic_cast<Controller*>(PlaceSide(driver, data));
  }
  // A side placed (counted in placing order) and one of its buildings as placed, whoever holds it
  // now; null when there is no such side or building.
  game::PlayerController* SideOf(SideId side) const;
  game::Building* BuildingOf(BuildingId building) const;
  // Lays a way from one building to another under the level root.
  void LayWay(game::Building& from, game::Building& to);

  game::LevelSys* levelSys = nullptr;
  game::Level* level = nullptr;
  engine::Transform* levelTF = nullptr;

 private:
  game::PlayerController* PlaceSide(Driver driver, const game::CharacterData& data);
  bool Place(const WorldBuilder& builder);
  bool Load(const WorldBuilder& builder);
  void Keep(game::PlayerController* controller, size_t houses);

  struct Placed {
    engine::Ref<game::PlayerController> controller;
    std::vector<engine::Ref<game::Building>> buildings;  // its houses, then its towers
    size_t houses = 0;
  };

  HeadlessGame headless;
  std::vector<Placed> sides;
  bool entered = false;
  bool built = true;
};

// Describes sides, their houses and towers and the ways between them, then builds the world: the
// sides placed in order, the level collected by the match state, the ways laid. Bad input (an
// unknown side or building, more sides or buildings than a level may hold) is reported where it is
// given and Build then makes nothing.
class WorldBuilder {
 public:
  // Every side a level may hold: the human, the computer players and the neutral owner.
  static constexpr size_t kMaxSides = game::LevelLimits::kMaxAIPlayers + 2;

  explicit WorldBuilder(WorldOptions options = {}) : options(std::move(options)) {}

  // A side with the description's "PT", "PC", waits (when it is a computer player's game::AIData)
  // and any buildings already in it.
  SideId AddSide(Driver driver, const game::CharacterData& data);
  // The same, for a description written in one expression; the sides count from 0 in order.
  WorldBuilder& With(Driver driver, const game::CharacterData& data) {
    AddSide(driver, data);
    return *this;
  }
  BuildingId AddHouse(SideId side, const game::HouseData& house);
  BuildingId AddTower(SideId side, const game::TowerData& tower);
  void AddWay(BuildingId from, BuildingId to);

  // The world, or null when the input was refused or the game did not boot.
  std::unique_ptr<World> Build() const;

 private:
  friend class World;

  struct SideSpec {
    Driver driver;
    std::shared_ptr<game::CharacterData> data;  // a game::AIData when the caller gave one
  };
  bool Known(SideId side, const char* what);
  bool Known(BuildingId building, const char* what);
  bool Room(size_t more);

  WorldOptions options;
  std::vector<SideSpec> sides;
  std::vector<std::pair<BuildingId, BuildingId>> ways;
  size_t buildings = 0;
  bool refused = false;
};

}  // namespace harness
