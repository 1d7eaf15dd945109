#pragma once
// The shipped start scene with its services and systems brought up as start-up does, but without
// entering the game, so the level is empty; shared by the benchmarks that build their own levels.
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameRoot.h"

namespace bench {

// Boots app's start scene without its game root and returns its level system; null when it cannot.
inline game::LevelSys* InstallLevelRoot(game::GameApp& app) {
  if (!app.Boot()) return nullptr;
  auto roots = app.GetScene().FindComponents<game::GameRoot>();
  if (roots.size() != 1) return nullptr;
  engine::SceneObject& root = roots.front()->GetSceneObject();
  app.GetScene().Destroy(roots.front());
  app.GetScene().FlushDestroyed();
  if (!game::GameRoot::InitServices(root)) return nullptr;
  return app.Context().LevelSys;
}

}  // namespace bench
