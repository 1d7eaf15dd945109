#include "game/ui/DynamicWind.h"

#include "engine/core/Scene.h"

namespace game {

void DynamicWind::ClearHouseUI() {
  engine::Transform* content = ContentTF.Get();
  if (!content) return;
  for (engine::Transform* child : content->Children()) GetScene().Destroy(&child->GetSceneObject());
}

}  // namespace game
