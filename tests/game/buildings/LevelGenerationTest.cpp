/*
 * Generates shipped levels in a harness world and compares the result with the level data they
 * came from. ChildWalk keeps one cursor over the level root's children and ExpectSide moves it
 * past a side's houses and towers, so the checks must run in the expected layout order:
 * environment, human, computer players, neutral, obstacles. One test follows a single level from
 * its data to the start of play; the other loads the configured levels in turn and looks for a
 * silent log, buildings and at least two controllers.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/buildings/House.h"
#include "game/buildings/Tower.h"
#include "game/level/LevelReader.h"
#include "game/level/Obstacle.h"
#include "game/players/AIPlayerController.h"
#include "apps/harness/WorldBuilder.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/HumanPlayerController.h"
#include "game/players/PlayerController.h"

namespace {

// Walks the level root's children in order, as the generator is expected to have laid them out.
class ChildWalk {
 public:
  explicit ChildWalk(engine::Transform& root) : root(root) {}
  template <class T>
  T* Next() {
    EXPECT_LT(index, root.ChildCount());
    // EXPECT_LT records the failure but does not leave the function, so this return is what keeps
    // GetChild in range. Callers get null and must assert before using the result.
    if (index >= root.ChildCount()) return nullptr;
    // The cursor moves on before the component is looked up, so a child of the wrong type is still
    // used up; the message below therefore names index - 1.
    T* t = root.GetChild(index++)->GetSceneObject().GetComponent<T>();
    EXPECT_TRUE(t) << "child " << index - 1 << " \"" << root.GetChild(index - 1)->GetSceneObject().Name() << "\"";
    return t;
  }
  // Takes a child of any kind and, unlike Next, reports nothing at the end of the list: the null
  // is left to the caller to check.
  engine::Transform* NextObject() { return index < root.ChildCount() ? root.GetChild(index++) : nullptr; }
  bool Done() const { return index == root.ChildCount(); }

 private:
  engine::Transform& root;
  size_t index = 0;
};

void ExpectSide(ChildWalk& walk, game::PlayerController* controller, const game::CharacterData& data) {
  ASSERT_TRUE(controller);
  // Equal sizes keep the indexing by i below in range. A failed ASSERT leaves this helper only,
  // and the calling test goes on.
  ASSERT_EQ(controller->OwnBuildings().size(), data.H.size() + data.T.size());
  // Shared by both loops, since a side lists its houses before its towers: with two houses and one
  // tower, the tower is at index 2.
  size_t i = 0;
  for (const auto& h : data.H) {
    auto* house = walk.Next<game::House>();
    ASSERT_TRUE(house);
    EXPECT_EQ(house, controller->OwnBuildings()[i++].Get());
    EXPECT_EQ(house->GetTransform().Position(), engine::Vec3(h.P.x, 0, h.P.z));
    EXPECT_EQ(house->Level(), h.L);
    EXPECT_EQ(static_cast<int>(house->WarriorType()), h.WT);
  }
  for (const auto& t : data.T) {
    auto* tower = walk.Next<game::Tower>();
    ASSERT_TRUE(tower);
    EXPECT_EQ(tower, controller->OwnBuildings()[i++].Get());
    EXPECT_EQ(tower->GetTransform().Position(), engine::Vec3(t.P.x, 0, t.P.z));
  }
}

TEST(LevelGeneration, ShippedLevelLaysOutEverySideInOrder) {
  harness::World w;
  engine::LogCapture log;
  const int levelNum = 10;  // every kind of element: towers, three computer players, neutral, obstacles
  // Level numbers start at 1 and the list at 0, so level 10 is entry 9.
  auto data = game::LoadLevelData(w.App().GetStore(), w.levelSys->LevelSetting->levelConfigs[levelNum - 1].LevelCfg);
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->Nplayer);
  ASSERT_FALSE(data->Obst.empty());

  w.levelSys->LoadLevel(levelNum);
  w.Scene().RunFrame(1.0f / 60);
  w.Scene().RunFrame(1.0f / 60);
  // The message after << is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

  ChildWalk walk(*w.levelTF);
  engine::Transform* env = walk.NextObject();
  ASSERT_TRUE(env);
  EXPECT_EQ(env->GetSceneObject().Name(), "env_green");
  auto* human = walk.Next<game::HumanPlayerController>();
  ExpectSide(walk, human, data->Player);
  std::vector<game::PlayerController*> controllers{human};
  for (const auto& ai : data->AI) {
    auto* controller = walk.Next<game::AIPlayerController>();
    ExpectSide(walk, controller, ai);
    controllers.push_back(controller);
  }
  auto* neutral = walk.Next<game::NeutralPlayerController>();
  ExpectSide(walk, neutral, *data->Nplayer);
  controllers.push_back(neutral);
  for (size_t i = 0; i < data->Obst.size(); ++i) {
    auto* obstacle = walk.Next<game::Obstacle>();
    ASSERT_TRUE(obstacle);
    EXPECT_EQ(obstacle->GetTransform().Position(), data->Obst[i].OPP);
  }
  // A child left over after the last obstacle would fail here.
  EXPECT_TRUE(walk.Done());

  // The match state collected the level a frame later, in scene order.
  const auto& listed = w.level->playerControllers();
  ASSERT_EQ(listed.size(), controllers.size());
  for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].Get(), controllers[i]);
  size_t buildingCount = 0;
  for (auto* c : controllers) buildingCount += c->OwnBuildings().size();
  EXPECT_EQ(w.level->buildings().size(), buildingCount);
  for (auto* c : controllers)
    for (const auto& b : c->OwnBuildings()) EXPECT_EQ(b->Owner(), c);

  // Play starts: the computer players' trees run, the human's buildings show their start effect.
  w.levelSys->StartPlay();
  w.App().RunFrames(120);
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
  // Skips the human at index 0 and the neutral controller at the end: of five controllers, 1 to 3
  // are checked.
  for (size_t i = 1; i + 1 < controllers.size(); ++i)
    EXPECT_TRUE(static_cast<game::AIPlayerController*>(controllers[i])->behaviorTree->Enabled());
  for (const auto& b : human->OwnBuildings()) EXPECT_TRUE(b->OnGameStartEffect()->ActiveSelf());
  EXPECT_TRUE(static_cast<game::HumanPlayerController*>(human)->isStart);
}

TEST(LevelGeneration, EveryShippedLevelGeneratesWithoutErrors) {
  harness::World w;
  const size_t count = w.levelSys->LevelSetting->levelConfigs.size();
  for (size_t n = 1; n <= count; ++n) {
    // A new capture for each turn, so a message is charged to the level that caused it, while the
    // world is shared by all the loads.
    engine::LogCapture log;
    w.levelSys->LoadLevel(static_cast<int>(n));
    w.Scene().RunFrame(1.0f / 60);
    w.Scene().RunFrame(1.0f / 60);
    EXPECT_TRUE(log.Lines().empty()) << "level " << n << ": " << log.Lines().front();
    EXPECT_FALSE(w.level->buildings().empty()) << "level " << n;
    EXPECT_GE(w.level->playerControllers().size(), 2u) << "level " << n;
  }
}

}  // namespace
