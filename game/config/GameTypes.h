#pragma once
#include <cstdint>

// The enumerations shared by the whole game. Level descriptions and configuration assets carry them
// as their numbers, so the values are fixed.
namespace game {

enum class PlayerType : int32_t { Player = 0, AI = 1, Neutral = 2 };

enum class PlayersColors : int32_t { Blue = 0, Green = 1, Red = 2, Yellow = 3, Gray = 4 };

enum class BuildingsType : int32_t {
  House = 0,
  Tower = 1,
  Resource = 2,
  RocketTower = 3,
  Fortess = 4,
  Flag = 5,
  SpeedTower = 6,
  SelectableFortess = 7,
};

// There is no 0: a house description with "WT" 0 matches no configuration.
enum class WarriorType : int32_t { Default = 1, Attack = 2, Kamikaze = 3 };

enum class HouseUIType : int32_t { Default = 0, Shield = 1, Sword = 2 };

// Only Military is used; the other five themes exist in authored data only as numbers 1 to 5.
enum class GameVisualType : int32_t { Military = 0 };

}  // namespace game
