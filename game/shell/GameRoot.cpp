#include "game/shell/GameRoot.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Platform.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/shell/StartSys.h"
#include "game/ui/WindMgr.h"

namespace game {

void GameRoot::ResetRegistry() {
  SaveSvc = nullptr;
  ResSvc = nullptr;
  AudioSvc = nullptr;
  WindMgr = nullptr;
  StartSys = nullptr;
  LevelSys = nullptr;
  Scene = nullptr;
}

namespace {
template <class T>
T* Take(engine::SceneObject& root) {
  T* found = root.GetComponent<T>();
  if (!found) engine::Log::Error("GameRoot: the root scene object '" + root.Name() + "' lacks a component the game needs; start-up stops");
  return found;
}
}  // namespace

void GameRoot::Start() {
  engine::SceneObject& root = GetSceneObject();
  Scene = &GetScene();
  GetScene().GetTime().targetFrameRate = 60;
  if (auto* platform = GetScene().GetPlatform()) platform->SetTargetFrameRate(60);

  // Each entry is published before its own initialisation, which may use every earlier entry.
  // A missing component stops the sequence there rather than leaving later steps a null entry.
  if (!(SaveSvc = Take<::game::SaveSvc>(root))) return;
  SaveSvc->InitSvc();
  if (!(ResSvc = Take<::game::ResSvc>(root))) return;
  ResSvc->InitSvc();
  if (!(AudioSvc = Take<::game::AudioSvc>(root))) return;
  AudioSvc->InitSvc();
  if (!(WindMgr = Take<::game::WindMgr>(root))) return;
  WindMgr->InitMgr();
  if (!(StartSys = Take<::game::StartSys>(root))) return;
  StartSys->InitSys();
  if (!(LevelSys = Take<::game::LevelSys>(root))) return;
  LevelSys->InitSys();
  StartSys->EnterGame();
}

}  // namespace game
