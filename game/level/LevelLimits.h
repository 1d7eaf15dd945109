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
};

}  // namespace game
