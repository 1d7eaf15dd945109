#include "game/shell/GameRoot.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/root/StartSys.h"
#include "game/ui/WindMgr.h"

namespace game {

void GameContext::ClearServices() {
  SaveSvc = nullptr;
  ResSvc = nullptr;
  AudioSvc = nullptr;
  WindMgr = nullptr;
  StartSys = nullptr;
  LevelSys = nullptr;
}

void GameContext::TakeServicesFrom(engine::SceneObject& root) {
  SaveSvc = root.GetComponent<::game::SaveSvc>();
  ResSvc = root.GetComponent<::game::ResSvc>();
  AudioSvc = root.GetComponent<::game::AudioSvc>();
  WindMgr = root.GetComponent<::game::WindMgr>();
  StartSys = root.GetComponent<::game::StartSys>();
  LevelSys = root.GetComponent<::game::LevelSys>();
}

uint32_t GameContext::NewSideId() {
  if (++lastSideId == 0) ++lastSideId;
  return lastSideId;
}

GameContext& GameRoot::Of(const engine::Scene& scene) {
  // Only the game installs scene contexts, and always a GameContext.
  if (auto* context = static_cast<GameContext*>(scene.Context())) return *context;
  engine::ProgrammerError("GameRoot: the registry is read in a scene no game was set up in");
  // Release builds go on with an empty registry rather than another game's.
  static GameContext none;
  none = GameContext{};
  return none;
}

namespace {
// The names of the components the game needs that root lacks, comma separated; empty when none.
std::string MissingServices(engine::SceneObject& root) {
  GameContext probe;
  probe.TakeServicesFrom(root);
  std::string missing;
  const auto note = [&](bool present, const char* name) {
    if (present) return;
    missing += missing.empty() ? "" : ", ";
    missing += name;
  };
  note(probe.SaveSvc, "SaveSvc");
  note(probe.ResSvc, "ResSvc");
  note(probe.AudioSvc, "AudioSvc");
  note(probe.WindMgr, "WindMgr");
  note(probe.StartSys, "StartSys");
  note(probe.LevelSys, "LevelSys");
  return missing;
}
}  // namespace

void GameRoot::Start() {
  GetScene().GetTime().targetFrameRate = 60;
  if (auto* platform = GetScene().GetPlatform()) platform->SetTargetFrameRate(60);
  if (InitServices(GetSceneObject())) {
    Of(*this).StartSys->EnterGame();
    return;
  }
  // Nothing of the game may run on an empty registry.
  for (engine::Transform* root : GetScene().Roots()) root->GetSceneObject().SetActive(false);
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
  GameContext& registry = Of(root.GetScene());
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
  registry.LevelSys->InitSys();
  return true;
}

}  // namespace game
