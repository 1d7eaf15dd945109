#pragma once
#include "engine/core/Component.h"
#include "game/config/LevelData.h"

namespace game {

// An obstacle on the map. Its first child holds the parts; a description's part index is the child
// index in that container.
class Obstacle : public engine::Component {
 public:
  // Places the obstacle and each part the container has; extra array elements are ignored.
  void Init(const ObstacleData& obstacleData);
};

}  // namespace game
