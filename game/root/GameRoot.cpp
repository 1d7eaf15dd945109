#include "game/root/GameRoot.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/level/LevelSys.h"
#include "game/root/StartSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/WindMgr.h"

namespace game {

namespace {
// Every entry of registry filled from root's components; an absent one stays empty.
void TakeServices(GameContext& registry, engine::SceneObject& root) {
  registry.SaveSvc = root.GetComponent<::game::SaveSvc>();
  registry.ResSvc = root.GetComponent<::game::ResSvc>();
  registry.AudioSvc = root.GetComponent<::game::AudioSvc>();
  registry.WindMgr = root.GetComponent<::game::WindMgr>();
  registry.StartSys = root.GetComponent<::game::StartSys>();
  registry.LevelSys = root.GetComponent<::game::LevelSys>();
  registry.Levels = registry.LevelSys;
}

// The names of the components the game needs that root lacks, comma separated; empty when none.
std::string MissingServices(engine::SceneObject& root) {
  std::string missing;
  const auto note = [&](bool present, const char* name) {
    if (present) return;
    missing += missing.empty() ? "" : ", ";
    missing += name;
  };
  note(root.GetComponent<::game::SaveSvc>() != nullptr, "SaveSvc");
  note(root.GetComponent<::game::ResSvc>() != nullptr, "ResSvc");
  note(root.GetComponent<::game::AudioSvc>() != nullptr, "AudioSvc");
  note(root.GetComponent<::game::WindMgr>() != nullptr, "WindMgr");
  note(root.GetComponent<::game::StartSys>() != nullptr, "StartSys");
  note(root.GetComponent<::game::LevelSys>() != nullptr, "LevelSys");
  return missing;
}
}  // namespace

void GameRoot::Start() {
  GetScene().GetTime().targetFrameRate = 60;
  if (auto* platform = GetScene().GetPlatform()) platform->SetTargetFrameRate(60);
  if (InitServices(GetSceneObject())) {
    GameContext::Of(*this)->StartSys->EnterGame();
    return;
  }
  // Nothing of the game may run on an empty registry.
  for (engine::Transform* root : GetScene().Roots()) root->GetSceneObject().SetActive(false);
}

void GameRoot::OnDestroy() {
  GameContext* registry = GameContext::Of(*this);
  // Only the entries this object published: a rig may have published another root's.
  if (registry && registry->SaveSvc && &registry->SaveSvc->GetSceneObject() == &GetSceneObject()) registry->ClearServices();
}

void GameRoot::Publish(engine::SceneObject& root) {
  if (GameContext* registry = GameContext::Of(root.GetScene())) TakeServices(*registry, root);
}

bool GameRoot::InitServices(engine::SceneObject& root) {
  if (!root.GetScene().Context()) {
    engine::ProgrammerError("GameRoot: start-up in a scene no game was set up in");
    return false;
  }
  // Checked here, once, so that no reader of the registry has to. The root comes from a scene file, so
  // a missing service is bad data: reported, and the game does not start.
  if (const std::string missing = MissingServices(root); !missing.empty()) {
    engine::Log::Error("GameRoot: the root scene object '" + root.Name() + "' lacks " + missing +
                       "; the game does not start");
    return false;
  }
  // Each entry is published before its own initialisation, which may use every earlier entry.
  GameContext& registry = *GameContext::Of(root.GetScene());
  registry.SaveSvc = root.GetComponent<::game::SaveSvc>();
  registry.SaveSvc->InitSvc();
  registry.ResSvc = root.GetComponent<::game::ResSvc>();
  registry.ResSvc->InitSvc();
  registry.AudioSvc = root.GetComponent<::game::AudioSvc>();
  registry.AudioSvc->InitSvc();
  registry.WindMgr = root.GetComponent<::game::WindMgr>();
  registry.WindMgr->InitMgr();
  registry.StartSys = root.GetComponent<::game::StartSys>();
  registry.StartSys->InitSys();
  registry.LevelSys = root.GetComponent<::game::LevelSys>();
  registry.Levels = registry.LevelSys;
  registry.LevelSys->InitSys();
  return true;
}

}  // namespace game
