/*
 * Exercises level loading, replacement and rejection through a complete headless game. The fixture
 * boots the game and steps one frame; each test then loads a level by number or from JSON text,
 * steps frames, and inspects the buildings, controllers or children of the level root. Stepping is
 * essential: a load empties the lists at once, but the new contents are collected on a later
 * frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/level/Obstacle.h"
#include "game/players/PlayerController.h"

namespace {

using harness::HeadlessGame;

// One human house against one computer house, and obstacle parts given by the caller.
std::string Description(const std::string& obstacles, const std::string& wt = "1") {
  // The warrior type is spliced in without quotes, so "9" becomes the JSON number 9. Obstacles go
  // between the brackets, so an empty string gives a valid empty list.
  return R"({"Player":{"PT":0,"PC":0,"H":[{"P":{"x":-2,"z":-5},"L":5,"ML":20,"WT":)" + wt +
         R"(,"WS":0.5}],"T":[]},
  "AI":[{"PT":1,"PC":2,"H":[{"P":{"x":2,"z":5},"L":5,"ML":20,"WT":1}],"T":[],"AD":1,"MinRD":1,"MaxRD":2}],
  "Obst":[)" + obstacles + "]}";
}

class LevelSysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Boot());
    game.Frames(1);  // the saved level is collected
  }
  game::LevelSys& Levels() { return *game.Game().LevelSys; }
  size_t RootChildren() { return game.Level().LevelTF->ChildCount(); }

  HeadlessGame game;
};

TEST_F(LevelSysTest, CollectionWaitsForALaterFrameAndTakesOnlyTheNewLevel) {
  const auto before = game.Level().buildings();
  ASSERT_FALSE(before.empty());
  Levels().LoadLevel(3);
  EXPECT_TRUE(game.Level().buildings().empty());
  EXPECT_TRUE(game.Level().playerControllers().empty());
  game.Frames(1);
  const auto& after = game.Level().buildings();
  ASSERT_EQ(after.size(), 6u);
  for (const auto& b : after)
    for (const auto& old : before) EXPECT_FALSE(b == old);
  for (const auto& old : before) EXPECT_FALSE(old);  // the previous level is gone
  EXPECT_EQ(game.Level().playerControllers().size(), 3u);  // human, one computer player, neutral
}

TEST_F(LevelSysTest, AnEntryWithATemplateSetYieldsAnEmptyLevel) {
  // Level numbers start at 1 and entries at 0, so LoadLevel(2) reads levelConfigs[1]. The edited
  // setting must be installed before that load.
  auto setting = std::make_shared<game::LevelSetting>(*Levels().LevelSetting);
  setting->levelConfigs[1].LevelTemplate = game.App().GetStore().LoadTemplate("ResTemplates/level/Environment/env_green");
  ASSERT_TRUE(setting->levelConfigs[1].LevelTemplate);
  Levels().LevelSetting = setting;
  engine::LogCapture log;
  Levels().LoadLevel(2);
  game.Frames(3);
  EXPECT_EQ(RootChildren(), 0u);
  EXPECT_TRUE(game.Level().buildings().empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(LevelSysTest, AnInvalidDescriptionGeneratesNothingAndSaysWhy) {
  struct Case {
    std::string text, fault;
  };
  const Case cases[] = {
      {"{not json", "not valid JSON"},
      {Description("", "9"), "WT"},  // no building configuration for warrior type 9
      {Description(R"({"OPP":{},"OCP":[{}],"OCR":[{}],"S":[true]})"), "OCP"},  // fewer parts than the template
      {R"({"Player":{"PT":0,"PC":0,"H":[],"T":[]},"Obst":[]})", "AI"},
  };
  // Each round has its own capture, so a message from an earlier case cannot satisfy a later one.
  for (const Case& c : cases) {
    engine::LogCapture log;
    Levels().LoadLevelFromText(c.text, "test/Bad");
    game.Frames(2);
    EXPECT_EQ(RootChildren(), 0u) << c.text;
    EXPECT_TRUE(log.Contains("test/Bad")) << c.text;
    EXPECT_TRUE(log.Contains(c.fault)) << c.text;
  }
}

TEST_F(LevelSysTest, ObstaclePartsFollowTheirEntriesAndExtraEntriesAreIgnored) {
  Levels().LoadLevelFromText(Description(R"({"OPP":{"x":1,"z":1},"OPR":{"y":90},
      "OCP":[{"x":0.5},{"x":1},{"x":1.5},{"x":9}],"OCR":[{},{},{},{}],"S":[true,false,true,true]})"),
                             "test/Obstacles");
  game.Frames(1);
  auto obstacles = game.Level().GetSceneObject().GetComponentsInChildren<game::Obstacle>();
  ASSERT_EQ(obstacles.size(), 1u);
  // The parts hang under the obstacle's first child, not directly under the obstacle.
  const engine::Transform& container = *obstacles[0]->GetTransform().Children()[0];
  ASSERT_EQ(container.ChildCount(), 3u);
  const bool shown[] = {true, false, true};
  const float x[] = {0.5f, 1, 1.5f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(container.Children()[i]->GetSceneObject().ActiveSelf(), shown[i]) << i;
    // Position() is in world space, and the expected x is the OCP value itself: the first part
    // stands at 0.5, neither shifted by the obstacle's x of 1 nor turned by its 90.
    EXPECT_NEAR(container.Children()[i]->Position().x, x[i], 1e-5f) << i;
  }
  EXPECT_NEAR(obstacles[0]->GetTransform().Position().x, 1, 1e-5f);
}

TEST_F(LevelSysTest, RestartingReplacesEverythingUnderTheLevelRoot) {
  Levels().LoadLevel(5);
  game.Frames(1);
  // The count after one load is the baseline; a reload that left old objects behind would raise
  // it.
  const size_t children = RootChildren();
  for (int i = 0; i < 3; ++i) {
    Levels().LoadLevel(5);
    game.Frames(1);
    EXPECT_EQ(RootChildren(), children);
  }
}

}  // namespace
