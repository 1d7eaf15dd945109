#pragma once
#include <cstdint>

namespace game {

// Sound names (the audio service prefixes "ResAudios/") and resource paths of the game's templates.
// CoinMove and Coin are empty texts on purpose: callers pass them on as they are.
struct PathDefine {
  static constexpr const char* BGMusic = "GameplayMusic";
  static constexpr const char* ButClickMusic = "ButtonClick";
  static constexpr const char* CloseMusic = "CloseWindow";
  static constexpr const char* HouseStageUp = "HouseStageUp";
  static constexpr const char* WinMusic = "OpenVictoryWindow";
  static constexpr const char* LoseMusic = "OpenLoseWindow";
  static constexpr const char* PlayerWarriorDamageHouseMusic = "HouseLevelDown";
  static constexpr const char* HouseMaxMusic = "HouseMaxLevel";
  // The key moments beside those: a building taken, a tower's shot, the player's way laid or refused.
  static constexpr const char* CaptureMusic = "BuildingCaptured";
  static constexpr const char* TowerShotMusic = "TowerShot";
  static constexpr const char* WayLaidMusic = "WayLaid";
  static constexpr const char* WayRefusedMusic = "WayRefused";
  static constexpr const char* CoinMove = "";
  static constexpr const char* Coin = "";
  static constexpr const char* LevelData = "ResCfgs/level/Default/LevelView";
  static constexpr const char* House = "ResTemplates/level/Houses/House (None)";
  static constexpr const char* Tower = "ResTemplates/level/Houses/Tower";
  static constexpr const char* Env = "ResTemplates/level/Environment/";
  static constexpr const char* HouseUI = "ResTemplates/ui/HouseUiView";
  static constexpr const char* Player = "ResTemplates/level/Players/PlayerController";
  static constexpr const char* AI = "ResTemplates/level/Players/AI";
  static constexpr const char* Neutral = "ResTemplates/level/Players/Neutral";
  static constexpr const char* Bullet = "ResTemplates/level/Game/Bullet";
  static constexpr const char* Obstacle = "ResTemplates/level/Game/Obstacle";
};

struct Constant {
  // Level numbers run from 1 to MaxLevel; winning the last leads back to 1.
  static constexpr int32_t MaxLevel = 10;
};

}  // namespace game
