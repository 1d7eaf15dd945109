#pragma once
#include <cstddef>
#include <cstdint>

namespace game {

// What one level description may ask for. Each bound lies far above any level worth playing (the
// shipped ones hold 3 to 16 buildings, 4 sides, 3 obstacles) and keeps a broken or hostile file from
// exhausting memory, stalling frames or overflowing a sum. The reader refuses a description that
// passes one, naming the file and the key.
struct LevelLimits {
  // A level's text: 200 buildings with every member spelled out take about 60 KiB.
  static constexpr size_t kMaxFileBytes = 1 << 20;
  // Houses and towers of every side together. Labels, way slots and tower triggers all scale with it;
  // a phone screen shows a few dozen buildings at most.
  static constexpr size_t kMaxBuildings = 200;
  // Towers are the costliest buildings (a firing-radius trigger each, bullets in flight).
  static constexpr size_t kMaxTowers = 100;
  // Computer players: there are four side colours, so more than that cannot even be told apart.
  static constexpr size_t kMaxAIPlayers = 8;
  // Obstacles each carry a template of several parts with colliders.
  static constexpr size_t kMaxObstacles = 100;
  // Elements of an obstacle's "OCP", "OCR" and "S" (the template has a handful of parts; more are unused).
  static constexpr size_t kMaxObstacleParts = 64;
  // Levels are hit points; labels show four digits. Sums over every building stay far inside 32 bits.
  static constexpr int32_t kMaxBuildingLevel = 9999;
  // World coordinates: the camera frames about 20 units; beyond this the physics loses precision.
  static constexpr float kMaxCoordinate = 1000.0f;
  // Bullet speed: a bullet slower than this cannot cross a firing radius within its lifetime.
  static constexpr float kMinBulletSpeed = 1.0f;
  // Firing radius (its base and its growth per stage): the trigger must stay a sane size for the physics.
  static constexpr float kMaxTowerRadius = 50.0f;
  // Warrior production speed: each unit makes about two warriors a second per way (shipped: at most 3.4).
  static constexpr float kMaxProductionSpeed = 10.0f;
  // "CWC", the slowdown per way beyond the first (shipped: 0.2). A negative one would speed production
  // up with every way; past 10 production stops at two ways already.
  static constexpr float kMaxWayCoefficient = 10.0f;
};

// What the keys above multiply into while a level plays: the whole scene's live things. Below each
// budget the rules of production and shooting hold unchanged; at it, production or shooting waits
// until some leave. `sim validate` reports a level whose static totals pass one.
struct SceneBudgets {
  // Warriors alive (walking or dying) over every side. The shipped levels peak at a few hundred and the
  // load level holds 500. The frame's cost grows with them, mostly in the physics (pairs made and
  // cleaned as they come and go): 200 houses at WS 10 keeping 1,000 alive play 20 match seconds in
  // 5.7 s of one core, at 2,000 in 21 s, slower than the match.
  static constexpr size_t kMaxWarriorsAlive = 1000;
  static constexpr const char* kWarriors = "warriors";
  // Scene objects of those warriors' templates. The shipped warrior has 3 objects; a template may hold
  // 4,096 (engine::Template::kMaxObjects), so the objects are budgeted too: a warrior of 16 objects
  // still fills the warrior budget.
  static constexpr size_t kMaxWarriorObjectsAlive = 16000;
  static constexpr const char* kWarriorObjects = "warriorObjects";
  // Bullets in flight over every tower: a tower at the shortest delay fires every frame and a bullet at
  // the slowest speed flies for its whole lifetime (Bullet::kMaxFlightSeconds), 60,000 from 100 towers.
  // The shipped towers keep a few in flight each.
  static constexpr size_t kMaxBulletsAlive = 1000;
  static constexpr const char* kBullets = "bullets";
  // A tower's firing radius at its highest stage, "AR" × (1 + 1.26 × "RUpL"); a larger one is held at
  // this. The trigger reports every enemy warrior inside it each physics step, so towers × warriors in
  // range is the cost: 100 towers firing every frame against 1,000 warriors play 20 match seconds in
  // 12.7 s at radius 5, 15.4 s at 8, 34 s at 20. The shipped towers reach 3.3.
  static constexpr float kMaxFiringRadius = 6.0f;
};

}  // namespace game
