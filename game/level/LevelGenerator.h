#pragma once
#include "game/level/LevelData.h"

namespace engine {
class Transform;
}

namespace game {

// Lays a level out under the level root: environment, the human player, each computer player, the
// neutral owner if described, then the obstacles. Each controller creates its own buildings.
class LevelGenerator {
 public:
  static void Generate(const LevelData& levelData, engine::Transform& parentTf);
};

}  // namespace game
