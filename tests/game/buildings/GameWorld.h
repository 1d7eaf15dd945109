#pragma once
// A headless game with the shipped assets: the shipped start scene with its services and systems
// brought up as start-up does, but without entering the game, so the level is empty for the test to
// fill under its level root.
#include <gtest/gtest.h>

#include <string>

#include "apps/harness/HeadlessGame.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/HumanPlayerController.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/root/GameApp.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"

namespace gametest {

class GameWorld {
 public:
  GameWorld() {
    levelSys = booted.BootWithoutEntering();
    EXPECT_TRUE(levelSys);
    level = levelSys->Level.Get();
    levelTF = level->LevelTF.Get();
  }

  engine::Scene& Scene() { return booted.Scene(); }
  game::GameContext& Game() { return booted.Game(); }
  game::GameApp& App() { return booted.App(); }
  engine::PhysicsWorld& Physics() { return *Scene().GetSystem<engine::PhysicsWorld>(); }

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

  harness::HeadlessGame booted;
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
