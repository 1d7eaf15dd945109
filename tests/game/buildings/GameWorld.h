#pragma once
// A headless game with the shipped assets: the services and the level system on a root object, a
// Level with its level root, and the registry pointing at them (no windows, no save).
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessPlatform.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/HumanPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameRoot.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace gametest {

inline constexpr const char* kRoot = R"({"name":"GameRoot","components":[{"type":"ResSvc"},{"type":"AudioSvc"},
  {"type":"LevelSys","Level":"Level","PlayerMaterialSettings":"ResCfgs/PlayerMaterialSettings",
   "BuildingSetting":"ResCfgs/BuildingSettings","WarriorSkinSettings":"ResCfgs/WarriorSkinSettings",
   "WarriorSettings":"ResCfgs/WarriorSettings","LevelSetting":"ResCfgs/level/LevelSetting"}],
 "children":[{"name":"Level","components":[{"type":"Level","LevelTF":"LevelTF"}],"children":[{"name":"LevelTF"}]}]})";

class GameWorld {
 public:
  GameWorld() {
    auto tpl = engine::Template::Parse(engine::Json::parse(kRoot), "test/GameRoot", app.GetStore());
    EXPECT_TRUE(tpl);
    root = tpl->Instantiate(app.GetScene());
    auto* res = root->GetComponent<game::ResSvc>();
    res->SetStore(app.GetStore());
    game::GameRoot::ResSvc = res;
    game::GameRoot::AudioSvc = root->GetComponent<game::AudioSvc>();
    game::GameRoot::LevelSys = levelSys = root->GetComponent<game::LevelSys>();
    levelSys->SetStore(app.GetStore());
    level = levelSys->Level.Get();
    levelTF = level->LevelTF.Get();
  }

  engine::Scene& Scene() { return app.GetScene(); }
  engine::PhysicsWorld& Physics() { return *app.GetScene().GetSystem<engine::PhysicsWorld>(); }

  // A controller from the shipped template at path, initialised with data under the level root.
  template <class Controller = game::PlayerController>
  Controller* AddController(const std::string& path, const game::CharacterData& data) {
    auto tpl = game::GameRoot::ResSvc->LoadTemplate(path, true);
    EXPECT_TRUE(tpl) << path;
    if (!tpl) return nullptr;
    engine::InstantiateParams params;
    params.parent = levelTF;
    engine::SceneObject* object = tpl->Instantiate(Scene(), params);
    auto* controller = object->GetComponent<Controller>();
    EXPECT_TRUE(controller) << path;
    if (controller) controller->Init(data);
    return controller;
  }

  engine::HeadlessPlatform platform{"", 1080, 1920};
  game::GameApp app{platform};
  engine::SceneObject* root = nullptr;
  game::LevelSys* levelSys = nullptr;
  game::Level* level = nullptr;
  engine::Transform* levelTF = nullptr;
};

inline game::HouseData MakeHouse(engine::Vec3 p, int level, int maxLevel, int wt = 1) {
  game::HouseData h;
  h.P = p;
  h.L = level;
  h.ML = maxLevel;
  h.WT = wt;
  h.WS = 0.5f;
  h.CWC = 0.2f;
  h.SC = 1;
  h.GL = 2;
  return h;
}

inline game::TowerData MakeTower(engine::Vec3 p, int level, int maxLevel) {
  game::TowerData t;
  t.P = p;
  t.L = level;
  t.ML = maxLevel;
  t.AD = 1.5f;
  t.AR = 2;
  t.SUpL = 1;
  t.RUpL = 1;
  t.BS = 8;
  return t;
}

inline game::CharacterData Side(int pt, int pc, std::vector<game::HouseData> h, std::vector<game::TowerData> t = {}) {
  game::CharacterData c;
  c.PT = pt;
  c.PC = pc;
  c.H = std::move(h);
  c.T = std::move(t);
  return c;
}

}  // namespace gametest
