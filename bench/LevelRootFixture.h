#pragma once
// The part of the game root a level needs (resources, audio, the level system with the shipped
// configuration and an empty level, a window manager without windows), published in the game's
// registry as start-up does; shared by the benchmarks that build their own levels. Smaller than the
// start scene on purpose: the frames measured hold the level and nothing of the interface.
#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/SceneObject.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"
#include "game/root/GameRoot.h"
#include "game/shell/ResSvc.h"

namespace bench {

inline constexpr const char* kLevelRoot = R"({"name":"GameRoot","components":[{"type":"ResSvc"},{"type":"AudioSvc"},{"type":"WindMgr"},
  {"type":"LevelSys","Level":"Level","PlayerMaterialSettings":"ResCfgs/PlayerMaterialSettings",
   "BuildingSetting":"ResCfgs/BuildingSettings","WarriorSkinSettings":"ResCfgs/WarriorSkinSettings",
   "WarriorSettings":"ResCfgs/WarriorSettings","LevelSetting":"ResCfgs/level/LevelSetting"}],
 "children":[{"name":"Level","components":[{"type":"Level","LevelTF":"LevelTF"}],"children":[{"name":"LevelTF"}]}]})";

// Instantiates the root into the app's scene and returns its level system.
inline game::LevelSys* InstallLevelRoot(game::GameApp& app) {
  auto tpl = engine::ParseTemplate(engine::Json::parse(kLevelRoot), "bench/GameRoot", app.GetStore());
  engine::SceneObject* root = tpl->Instantiate(app.GetScene());
  root->GetComponent<game::ResSvc>()->SetStore(app.GetStore());
  game::GameRoot::Publish(*root);
  auto* levelSys = app.Context().LevelSys.Get();
  levelSys->SetStore(app.GetStore());
  return levelSys;
}

}  // namespace bench
