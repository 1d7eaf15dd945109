#pragma once
// A headless game with the shipped assets: the shipped start scene with its services and systems
// brought up as start-up does, but without entering the game, so the level is empty for the test to
// fill under its level root.
#include <gtest/gtest.h>

#include <string>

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
#include "tests/game/TempFolder.h"

namespace gametest {

class GameWorld {
 public:
  GameWorld() {
    EXPECT_TRUE(app.Boot());
    // The game root goes before it starts; its services come up here instead.
    auto roots = app.GetScene().FindComponents<game::GameRoot>();
    EXPECT_EQ(roots.size(), 1u);
    root = &roots.front()->GetSceneObject();
    app.GetScene().Destroy(roots.front());
    app.GetScene().FlushDestroyed();
    EXPECT_TRUE(game::GameRoot::InitServices(*root));
    levelSys = Game().LevelSys;
    level = levelSys->Level.Get();
    levelTF = level->LevelTF.Get();
  }

  engine::Scene& Scene() { return app.GetScene(); }
  game::GameContext& Game() { return app.Context(); }
  engine::PhysicsWorld& Physics() { return *app.GetScene().GetSystem<engine::PhysicsWorld>(); }

  // A controller from the shipped template at path, initialised with data under the level root.
  template <class Controller = game::PlayerController>
  Controller* AddController(const std::string& path, const game::CharacterData& data) {
    auto tpl = Game().ResSvc->LoadTemplate(path, true);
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

  testutil::TempFolder folder;
  engine::HeadlessPlatform platform{folder.Path(), 1080, 1920};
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
