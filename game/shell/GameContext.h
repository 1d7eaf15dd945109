#pragma once
#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "game/shell/MatchSignals.h"

namespace engine {
class Component;
class SceneObject;
}  // namespace engine

namespace game {

class SaveSvc;
class ResSvc;
class AudioSvc;
class WindMgr;
class StartSys;
class LevelSys;
class LevelServices;

// What the game's registry names: the services and systems of the root scene object and the scene they
// run in. One belongs to each running game (its GameApp) and is reached through that game's scene, so
// two games in one process never see each other's. Entries are refs: each reads as null once its
// component is gone (the root object destroyed by a scene switch, or its scene), so nothing reads a
// destroyed service between a switch and the next game root's start.
struct GameContext final : engine::SceneContext {
  engine::Ref<::game::SaveSvc> SaveSvc;
  engine::Ref<::game::ResSvc> ResSvc;
  engine::Ref<::game::AudioSvc> AudioSvc;
  engine::Ref<::game::WindMgr> WindMgr;
  engine::Ref<::game::StartSys> StartSys;
  engine::Ref<::game::LevelSys> LevelSys;
  // The same level system as the model sees it (below the level's floor).
  engine::Ref<::game::LevelServices> Levels;
  ::engine::Scene* Scene = nullptr;
  // What the match announces; the windows listen.
  MatchSignals matchSignals;

  // The registry of the game running scene (GameRoot.SaveSvc is Of(scene)->SaveSvc); null in a scene
  // no game was set up in, which inside the game is a programmer error (reported here).
  static GameContext* Of(const engine::Scene& scene);
  static GameContext* Of(const engine::Component& component);

  // Empties the service entries (the scene stays): the root object that held them is gone.
  void ClearServices();

  // The id of the next side this game makes: 1, 2, ... from the game's start, never 0, and never
  // restarted by a level load, so a level's sides never share one with the previous level's dying
  // warriors.
  uint32_t NewSideId();

 private:
  uint32_t lastSideId = 0;
};

}  // namespace game
