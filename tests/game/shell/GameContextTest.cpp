#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"
#include "engine/ui/Graphic.h"
#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/players/PlayerController.h"
#include "game/root/StartSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

// The entries of a registry, to compare one game's before and after.
std::vector<const void*> Entries(const game::GameContext& c) {
  return {c.SaveSvc.Get(), c.ResSvc.Get(), c.AudioSvc.Get(), c.WindMgr.Get(), c.StartSys.Get(), c.LevelSys.Get(),
          c.Levels.Get(), c.Scene};
}

// The side ids of the game's level, in the order the level made its sides.
std::vector<uint32_t> SideIds(HeadlessGame& g) {
  std::vector<uint32_t> ids;
  for (const auto& controller : g.Level().playerControllers()) ids.push_back(controller->SideId());
  return ids;
}

std::string StartLabel(HeadlessGame& g) { return g.Game().WindMgr->GetWind<game::StartWind>()->txtLevel->GetText(); }

TEST(GameContext, TwoGamesInOneProcessEachReadTheirOwnAndOneOutlivesTheOther) {
  HeadlessGame a({.save = R"({"CurrentLevelNum":3,"Coin":30})"});
  ASSERT_TRUE(a.Boot());
  a.Frames(1);
  const std::vector<const void*> before = Entries(a.Game());
  auto b = std::make_unique<HeadlessGame>(harness::HeadlessParams{.save = R"({"CurrentLevelNum":5,"Coin":50})"});
  ASSERT_TRUE(b->Boot());
  b->Frames(1);

  // Booting the second game left the first one's registry as it was.
  EXPECT_EQ(Entries(a.Game()), before);
  const std::vector<const void*> second = Entries(b->Game());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NE(before[i], nullptr) << i;
    EXPECT_NE(second[i], nullptr) << i;
    EXPECT_NE(before[i], second[i]) << i;
  }
  // What each game's components read is their own game: its save, its windows.
  EXPECT_EQ(StartLabel(a), "Level 3");
  EXPECT_EQ(StartLabel(*b), "Level 5");
  ASSERT_FALSE(a.Level().buildings().empty());
  for (const auto& building : a.Level().buildings()) EXPECT_EQ(game::GameContext::Of(*building), &a.Game());
  for (const auto& building : b->Level().buildings()) EXPECT_EQ(game::GameContext::Of(*building), &b->Game());
  // Each game numbers its sides from its own start: the second game's sides are not numbered on from
  // the first's, so a match's ids do not depend on what else runs in the process.
  const std::vector<uint32_t> sidesA = SideIds(a), sidesB = SideIds(*b);
  ASSERT_GE(sidesA.size(), 2u);
  ASSERT_GE(sidesB.size(), 2u);
  const size_t common = std::min(sidesA.size(), sidesB.size());
  EXPECT_EQ(std::vector<uint32_t>(sidesA.begin(), sidesA.begin() + common),
            std::vector<uint32_t>(sidesB.begin(), sidesB.begin() + common));
  for (const auto* sides : {&sidesA, &sidesB})
    for (size_t i = 0; i < sides->size(); ++i) {
      EXPECT_NE((*sides)[i], 0u) << i;
      for (size_t j = 0; j < i; ++j) EXPECT_NE((*sides)[i], (*sides)[j]) << i << " " << j;
    }

  // The second game plays a while and goes.
  b->Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  b->Frames(120);
  b.reset();

  // The first one still has its registry and plays on it.
  EXPECT_EQ(Entries(a.Game()), before);
  EXPECT_EQ(a.Game().SaveSvc->CurrentLevelNum(), 3);
  a.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  a.Frames(120);
  auto* levelWind = a.Game().WindMgr->GetWind<game::LevelWind>();
  EXPECT_TRUE(levelWind->IsOpen());
  EXPECT_EQ(levelWind->txtLevel->GetText(), "Level 3");
  a.Game().LevelSys->LoadLevel(4);
  a.Frames(2);
  EXPECT_FALSE(a.Level().buildings().empty());
  // The next level's sides take new ids: none is shared with the last level's, whose warriors may
  // still be dying in the frame it loads.
  for (uint32_t id : SideIds(a)) EXPECT_EQ(std::count(sidesA.begin(), sidesA.end(), id), 0) << id;
}

// The shipped start scene, its root object without the named service.
std::shared_ptr<const engine::Template> StartSceneWithout(HeadlessGame& g, const std::string& type) {
  engine::Json scene = engine::Json::parse(*g.App().GetStore().LoadText("Scenes/Start"));
  for (auto& child : scene["children"]) {
    if (child.value("name", "") != "GameRoot") continue;
    auto& components = child["components"];
    for (auto it = components.begin(); it != components.end(); ++it)
      if (it->value("type", "") == type) {
        components.erase(it);
        break;
      }
  }
  return engine::ParseTemplate(scene, "test/Start", g.App().GetStore());
}

TEST(GameContext, ARootWithoutAServiceIsReportedOnceAndNothingIsPublishedOrRun) {
  for (const std::string type : {"SaveSvc", "WindMgr", "LevelSys"}) {
    HeadlessGame game;
    auto start = StartSceneWithout(game, type);
    ASSERT_TRUE(start) << type;
    engine::LogCapture log;
    engine::ProgrammerErrorTrap trap;
    engine::SceneObject* root = start->Instantiate(game.Scene());
    if (auto* res = root->GetComponentInChildren<game::ResSvc>()) res->SetStore(game.App().GetStore());
    if (auto* levels = root->GetComponentInChildren<game::LevelSys>()) levels->SetStore(game.App().GetStore());
    game.Frames(2);
    // A scene file's fault, not the code's: one message, and no programmer error.
    EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                            [&](const std::string& line) { return line.find("lacks " + type) != std::string::npos; }),
              1)
        << type;
    EXPECT_FALSE(trap.Caught("lacks")) << type;
    const std::vector<const void*> entries = Entries(game.Game());
    for (size_t i = 0; i + 1 < entries.size(); ++i) EXPECT_EQ(entries[i], nullptr) << type << " " << i;
    // Nothing of the game runs on the empty registry (the frames above ran safely).
    EXPECT_FALSE(root->ActiveInHierarchy()) << type;
  }
}

TEST(GameContext, ReadingItInASceneNoGameSetUpIsAProgrammerErrorAndFindsNone) {
  engine::Scene bare;
  engine::LogCapture log;
  engine::ProgrammerErrorTrap trap;
  EXPECT_EQ(game::GameContext::Of(bare), nullptr);
  EXPECT_TRUE(trap.Caught("no game was set up"));
}

// A scene switch destroys the root object at the end of the frame that asked for it and makes the new
// one at the next frame: in between (where the page's view and the session's end may read it) every
// entry reads empty, and so does a copy of an old entry kept by anyone; then the new root fills it.
TEST(GameContext, AfterASceneSwitchTheRegistryReadsEmptyUntilTheNewRootFillsIt) {
  HeadlessGame g;
  ASSERT_TRUE(g.Boot());
  g.Frames(1);
  const std::vector<const void*> before = Entries(g.Game());
  const engine::Ref<game::SaveSvc> keptSave = g.Game().SaveSvc;
  const engine::Ref<game::LevelSys> keptLevels = g.Game().LevelSys;
  ASSERT_TRUE(keptSave && keptLevels);
  const size_t wonListeners = g.Game().matchSignals.won.Count();
  const size_t changeListeners = g.Game().matchSignals.buildingChanged.Count();

  g.App().LoadScene("Start");
  EXPECT_EQ(Entries(g.Game()), before) << "the old root lives until the frame ends";
  g.Scene().FlushDestroyed();
  const std::vector<const void*> between = Entries(g.Game());
  for (size_t i = 0; i + 1 < between.size(); ++i) EXPECT_EQ(between[i], nullptr) << i;
  EXPECT_EQ(between.back(), &g.Scene());
  EXPECT_FALSE(keptSave);
  EXPECT_FALSE(keptLevels);

  g.Frames(2);
  const std::vector<const void*> after = Entries(g.Game());
  for (size_t i = 0; i + 1 < after.size(); ++i) EXPECT_NE(after[i], nullptr) << i;
  EXPECT_FALSE(keptSave);
  EXPECT_EQ(StartLabel(g), "Level 1");
  // The old windows stopped listening to the match when they went: as many listeners as one scene has.
  EXPECT_EQ(g.Game().matchSignals.won.Count(), wonListeners);
  EXPECT_EQ(g.Game().matchSignals.buildingChanged.Count(), changeListeners);
}

}  // namespace
