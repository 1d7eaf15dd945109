#pragma once
// The part of the game root a level needs (resources, audio, the level system with the shipped
// configuration and an empty level), published in the registry as start-up does; shared by the
// benchmarks that build their own levels.
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameRoot.h"
#include "game/shell/ResSvc.h"

namespace bench {

inline constexpr const char* kLevelRoot = R"({"name":"GameRoot","components":[{"type":"ResSvc"},{"type":"AudioSvc"},
  {"type":"LevelSys","Level":"Level","PlayerMaterialSettings":"ResCfgs/PlayerMaterialSettings",
   "BuildingSetting":"ResCfgs/BuildingSettings","WarriorSkinSettings":"ResCfgs/WarriorSkinSettings",
   "WarriorSettings":"ResCfgs/WarriorSettings","LevelSetting":"ResCfgs/level/LevelSetting"}],
 "children":[{"name":"Level","components":[{"type":"Level","LevelTF":"LevelTF"}],"children":[{"name":"LevelTF"}]}]})";

// Instantiates the root into the app's scene and returns its level system.
inline game::LevelSys* InstallLevelRoot(game::GameApp& app) {
  auto tpl = engine::Template::Parse(engine::Json::parse(kLevelRoot), "bench/GameRoot", app.GetStore());
  engine::SceneObject* root = tpl->Instantiate(app.GetScene());
  auto* res = root->GetComponent<game::ResSvc>();
  res->SetStore(app.GetStore());
  game::GameRoot::ResSvc = res;
  game::GameRoot::AudioSvc = root->GetComponent<game::AudioSvc>();
  auto* levelSys = root->GetComponent<game::LevelSys>();
  game::GameRoot::LevelSys = levelSys;
  levelSys->SetStore(app.GetStore());
  return levelSys;
}

}  // namespace bench
