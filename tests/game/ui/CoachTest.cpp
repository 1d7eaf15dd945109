// The coach over headless games on one data folder: each lesson once per device, back after
// ClearUserData; a store it cannot use or a missing view is told once and the game plays on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/harness/HeadlessGame.h"
#include "engine/core/Log.h"
#include "game/TempFolder.h"
#include "game/buildings/Building.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/Coach.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

game::Coach* CoachOf(HeadlessGame& g) {
  auto coaches = g.Scene().FindComponents<game::Coach>(true);
  return coaches.size() == 1 ? coaches.front() : nullptr;
}

// Boots on the folder, starts level 1 and lays the player's first way (house 0 to building 2) as the
// game's own call does; what the coach showed at the start and after the way.
struct CoachRun {
  std::string atStart, afterWay;
  bool handAtStart = false;
  bool wayLaid = false;
};
CoachRun PlayLevelOne(HeadlessGame& g) {
  CoachRun run;
  if (!g.Boot()) return run;
  g.Frames(2);
  g.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
  g.Frames(10);
  game::Coach* coach = CoachOf(g);
  if (!coach) return run;
  run.atStart = coach->Shown();
  run.handAtStart = coach->IsHandShown();
  game::Building& house = *g.Level().buildings()[0].Get();
  house.CreateWay(*g.Level().buildings()[2].Get());
  g.Frames(3);
  run.wayLaid = house.GetWayMap().size() == 1;
  run.afterWay = coach->Shown();
  return run;
}

// The way is laid programmatically here, which the game's trace tells as laid by the player's house.
TEST(Coach, EachLessonOncePerDeviceAndBackAfterClearUserData) {
  testutil::TempFolder folder;
  {
    HeadlessGame g({.dataDir = folder.Path()});
    const CoachRun first = PlayLevelOne(g);
    EXPECT_EQ(first.atStart, game::Coach::kDragLesson);
    EXPECT_TRUE(first.handAtStart);
    EXPECT_TRUE(first.wayLaid);
    EXPECT_EQ(first.afterWay, "strength") << "the fingertip gives way to the first card";
  }
  {
    HeadlessGame g({.dataDir = folder.Path()});
    const CoachRun second = PlayLevelOne(g);
    EXPECT_EQ(second.atStart, "");
    EXPECT_FALSE(second.handAtStart);
    EXPECT_NE(second.afterWay, "strength");
    g.Game().SaveSvc->ClearUserData();
  }
  {
    HeadlessGame g({.dataDir = folder.Path()});
    const CoachRun third = PlayLevelOne(g);
    EXPECT_EQ(third.atStart, game::Coach::kDragLesson) << "ClearUserData brings the lessons back";
  }
}

// A preference store that cannot be read (its file is a folder): one message, the coach shows, the
// game plays.
TEST(Coach, AStoreThatCannotBeUsedIsToldOnceAndTheCoachShows) {
  testutil::TempFolder folder;
  std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "prefs.json");
  engine::LogCapture log;
  HeadlessGame g({.dataDir = folder.Path()});
  const CoachRun run = PlayLevelOne(g);
  EXPECT_EQ(run.atStart, game::Coach::kDragLesson);
  EXPECT_TRUE(run.wayLaid);
  EXPECT_EQ(run.afterWay, "strength");
  g.Frames(60 * 20);  // more lessons would try to write
  int storeMessages = 0;
  for (const std::string& line : log.Lines()) storeMessages += line.find("prefs.json") != std::string::npos;
  EXPECT_EQ(storeMessages, 1);
}

// The real store with the coach's view taken away.
class WithoutCoachView final : public game::AssetSource {
 public:
  explicit WithoutCoachView(engine::ResourceStore& store) : real(store) {}
  std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override {
    return path == game::Coach::kView ? nullptr : real.LoadTemplate(path);
  }
  std::shared_ptr<const void> Load(std::type_index kind, const std::string& path) override { return real.Load(kind, path); }

 private:
  game::StoreAssetSource real;
};

TEST(Coach, AMissingViewIsToldOnceAndTheGamePlaysWithoutTheCoach) {
  testutil::TempFolder folder;
  HeadlessGame g({.dataDir = folder.Path()});
  ASSERT_TRUE(g.Boot());
  g.Game().ResSvc->SetSource(std::make_shared<WithoutCoachView>(g.App().GetStore()));
  engine::LogCapture log;
  for (int match = 0; match < 2; ++match) {
    g.Game().WindMgr->GetWind<game::StartWind>()->ClickBtnStart();
    g.Frames(10);
    ASSERT_TRUE(CoachOf(g));
    EXPECT_EQ(CoachOf(g)->Shown(), "");
    game::Building& house = *g.Level().buildings()[0].Get();
    house.CreateWay(*g.Level().buildings()[2].Get());
    g.Frames(60);
    EXPECT_EQ(house.GetWayMap().size(), 1u) << "the game plays";
    g.Game().LevelSys->LoadLevel(1);
    g.Game().WindMgr->GetWind<game::StartWind>()->OpenWind(false);
    g.Frames(3);
  }
  int viewMessages = 0;
  for (const std::string& line : log.Lines()) viewMessages += line.find(game::Coach::kView) != std::string::npos;
  EXPECT_EQ(viewMessages, 1);
}

}  // namespace
