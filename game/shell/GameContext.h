#pragma once
#include <cstdint>

#include "engine/core/Scene.h"

namespace engine {
class SceneObject;
}

namespace game {

class SaveSvc;
class ResSvc;
class AudioSvc;
class WindMgr;
class StartSys;
class LevelSys;

// What the game's registry names: the services and systems of the root scene object and the scene they
// run in. One belongs to each running game (its GameApp) and is reached through that game's scene, so
// two games in one process never see each other's. Entries are non-owning; after start-up every one is
// set, and each stays until the scene that holds its component is replaced.
struct GameContext final : engine::SceneContext {
  ::game::SaveSvc* SaveSvc = nullptr;
  ::game::ResSvc* ResSvc = nullptr;
  ::game::AudioSvc* AudioSvc = nullptr;
  ::game::WindMgr* WindMgr = nullptr;
  ::game::StartSys* StartSys = nullptr;
  ::game::LevelSys* LevelSys = nullptr;
  ::engine::Scene* Scene = nullptr;

  // Empties the service entries (the scene stays): the root object that held them is gone.
  void ClearServices();
  // Publishes every service and system of root at once, for rigs that build a root of their own and
  // run no start-up; an absent one stays empty.
  void TakeServicesFrom(engine::SceneObject& root);

  // The id of the next side this game makes: 1, 2, ... from the game's start, never 0, and never
  // restarted by a level load, so a level's sides never share one with the previous level's dying
  // warriors.
  uint32_t NewSideId();

 private:
  uint32_t lastSideId = 0;
};

}  // namespace game
