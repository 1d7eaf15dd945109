/*
 * Turns a level description into scene objects by instantiating one template per piece under a
 * common parent. Generate walks the description, Place loads and instantiates each template, and
 * the component found on a side or an obstacle then receives its part of the data through Init. A
 * piece that fails is logged and left out while the rest still goes in. Level::Init collects sides
 * and buildings by searching the scene, so it has to run after this.
 */
#include "game/level/LevelGenerator.h"

#include <string>

#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/level/Obstacle.h"
#include "game/players/PlayerController.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace game {
namespace {

engine::SceneObject* Place(const std::string& path, engine::Transform& parent) {
  auto tpl = GameContext::Of(parent.GetScene())->ResSvc->LoadTemplate(path, true);
  if (!tpl) {
    engine::Log::Error("LevelGenerator: no template at \"" + path + "\"");
    return nullptr;
  }
  engine::InstantiateParams params;
  params.parent = &parent;
  return tpl->Instantiate(parent.GetScene(), params);
}

}  // namespace

PlayerController* LevelGenerator::PlaceController(const std::string& path, engine::Transform& parent,
                                                  const CharacterData& data) {
  engine::SceneObject* object = Place(path, parent);
  if (!object) return nullptr;
  auto* controller = object->GetComponent<PlayerController>();
  if (!controller) {
    engine::Log::Error("LevelGenerator: template \"" + path + "\" has no player controller");
    return nullptr;
  }
  // Init runs only once the object stands under its parent, because the controller creates its
  // buildings from data at this point.
  controller->Init(data);
  return controller;
}

void LevelGenerator::Generate(const LevelData& levelData, engine::Transform& parentTf) {
  Place(std::string(PathDefine::Env) + "env_green", parentTf);
  PlaceController(PathDefine::Player, parentTf, levelData.Player);
  for (const AIData& ai : levelData.AI) PlaceController(PathDefine::AI, parentTf, ai);
  if (levelData.Nplayer) PlaceController(PathDefine::Neutral, parentTf, *levelData.Nplayer);
  for (const ObstacleData& obstacleData : levelData.Obst) {
    engine::SceneObject* object = Place(PathDefine::Obstacle, parentTf);
    // Place has already logged the missing template; the next obstacle is still tried.
    if (!object) continue;
    if (auto* obstacle = object->GetComponent<Obstacle>()) {
      obstacle->Init(obstacleData);
    } else {
      engine::Log::Error(std::string("LevelGenerator: template \"") + PathDefine::Obstacle + "\" has no Obstacle");
    }
  }
}

}  // namespace game
