#include "game/level/Obstacle.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace game {

void Obstacle::Init(const ObstacleData& obstacleData) {
  engine::Transform& t = GetTransform();
  t.SetPosition(obstacleData.OPP);
  t.SetRotation(engine::EulerToQuat(obstacleData.OPR));
  if (t.ChildCount() == 0) {
    engine::Log::Error("Obstacle: template '" + GetSceneObject().Name() + "' has no part container as its first child");
    return;
  }
  engine::Transform& container = *t.Children()[0];
  const size_t parts = container.ChildCount();
  for (size_t i = 0; i < parts; ++i) {
    // A description shorter than the template is refused by validation; here a missing entry leaves
    // that part as the template placed it rather than reading past the array.
    if (i >= obstacleData.OCP.size() || i >= obstacleData.OCR.size() || i >= obstacleData.S.size()) {
      engine::Log::Error("Obstacle: the description has fewer parts than the template (" + std::to_string(parts) + ")");
      return;
    }
    engine::Transform& part = *container.Children()[i];
    part.SetPosition(obstacleData.OCP[i]);
    part.SetRotation(engine::EulerToQuat(obstacleData.OCR[i]));
    part.GetSceneObject().SetActive(obstacleData.S[i]);
  }
}

}  // namespace game
