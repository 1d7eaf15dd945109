#pragma once
#include <string>

#include "game/config/LevelData.h"

namespace engine {
class Transform;
}

namespace game {

class PlayerController;

// Lays a level out under the level root: environment, the human player, each computer player, the
// neutral owner if described, then the obstacles. Each controller creates its own buildings.
class LevelGenerator {
 public:
  static void Generate(const LevelData& levelData, engine::Transform& parentTf);
  // One side: the controller template at path under parent, made with its buildings from data; null,
  // reported, when the template or its controller is missing.
  static PlayerController* PlaceController(const std::string& path, engine::Transform& parent, const CharacterData& data);
};

}  // namespace game
