#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/platform/Storage.h"
#include "game/TempFolder.h"
#include "game/shell/DataServices.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"

namespace {

constexpr const char* kSave = "SaveData/GameData.json";

// Declaration order matters: the platform is built from the folder's path, and the scene from the
// platform. Destruction runs the other way, so the service goes while its platform and folder
// still exist.
class SaveSvcTest : public ::testing::Test {
 protected:
  // The returned service belongs to the scene, so the pointer dies with scene.reset(). The new
  // scene is put together before the assignment drops an old one; reset first when a test means a
  // new run, or two services would overlap on the same folder.
  game::SaveSvc* Create() {
    scene = std::make_unique<engine::Scene>(&platform);
    return scene->CreateObject("Root")->AddComponent<game::SaveSvc>();
  }
  testutil::TempFolder folder;
  engine::HeadlessPlatform platform{folder.Path()};
  std::unique_ptr<engine::Scene> scene;
};

TEST_F(SaveSvcTest, FirstRunUsesDefaultsAndPauseWritesThemExactly) {
  auto* save = Create();
  EXPECT_EQ(save->CurrentLevelNum(), 1);
  EXPECT_EQ(save->Coin(), 0);
  // True as long as there is no save file: the write on pause turns it false, and ClearUserData
  // turns it true again.
  EXPECT_TRUE(save->IsFisrtPlay());
  EXPECT_FALSE(folder.Exists("SaveData"));  // nothing written at creation
  platform.NotifyPause(true);
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":0})");
  EXPECT_FALSE(save->IsFisrtPlay());
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("SaveData")))
    EXPECT_EQ(entry.path().filename(), "GameData.json");  // no temporary left behind
}

// A crash between creating a write's temporary and renaming it leaves the temporary beside the save.
// The copy that holds the folder removes those at its start (only mkstemp's names beside the save);
// a second copy, which may not write, leaves them to the holder.
TEST_F(SaveSvcTest, TheHolderOfTheFolderSweepsTemporariesACrashLeftBesideTheSave) {
  folder.Write(kSave, R"({"CurrentLevelNum":4,"Coin":9})");
  folder.Write("SaveData/GameData.json.tmp-a1B2c3", R"({"CurrentLev)");
  folder.Write("SaveData/GameData.json.tmp-longer1", "not one of the writer's names");
  folder.Write("SaveData/Other.json.tmp-a1B2c3", "another file's");
  auto* save = Create();
  EXPECT_EQ(save->CurrentLevelNum(), 4);
  EXPECT_FALSE(folder.Exists("SaveData/GameData.json.tmp-a1B2c3"));
  EXPECT_TRUE(folder.Exists("SaveData/GameData.json.tmp-longer1"));
  EXPECT_TRUE(folder.Exists("SaveData/Other.json.tmp-a1B2c3"));

  folder.Write("SaveData/GameData.json.tmp-Zz9Yy8", "a write of the holder's under way");
  engine::Scene second(&platform);
  second.CreateObject("Second")->AddComponent<game::SaveSvc>();
  EXPECT_TRUE(folder.Exists("SaveData/GameData.json.tmp-Zz9Yy8"));
}

TEST_F(SaveSvcTest, WrittenValuesAreReadBackOnTheNextRun) {
  auto* save = Create();
  save->SetCurrentLevelNum(7);
  save->SetCoin(150);
  EXPECT_FALSE(folder.Exists(kSave));  // setting does not save
  platform.NotifyQuit();
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":7,"Coin":150})");
  // Ends the first run, so the values checked below can only have come from the file.
  scene.reset();
  auto* again = Create();
  EXPECT_EQ(again->CurrentLevelNum(), 7);
  EXPECT_EQ(again->Coin(), 150);
}

TEST_F(SaveSvcTest, OnlyTheTransitionIntoPauseWrites) {
  auto* save = Create();
  platform.NotifyPause(true);
  save->SetCoin(70);
  // The record in memory now holds 70 coins but the file keeps 0, because a repeated pause is
  // ignored. Only after the resume does the next pause count as a transition and write the 70.
  platform.NotifyPause(true);  // still paused: no transition
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":0})");
  platform.NotifyPause(false);  // resuming writes nothing
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":0})");
  platform.NotifyPause(true);
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":70})");
}

// A copy shown again after another wrote the folder (a browser tab without a cross-tab lock) must
// not put its own older file back when its progress did not change; once it changes, it writes.
TEST_F(SaveSvcTest, AnUnchangedRecordIsNotWrittenAgain) {
  struct Case {
    const char* what;
    const char* onDisk;  // before the service starts; null: no file
    bool change;         // the record changes before the second pause
    const char* after;   // the file after that pause
  };
  const Case cases[] = {
      {"read and unchanged", R"({"CurrentLevelNum":3,"Coin":100})", false, R"({"CurrentLevelNum":9,"Coin":900})"},
      {"read, then changed", R"({"CurrentLevelNum":3,"Coin":100})", true, R"({"CurrentLevelNum":3,"Coin":101})"},
      {"written and unchanged", nullptr, false, R"({"CurrentLevelNum":9,"Coin":900})"},
      {"extra members read as the same record", R"({"CurrentLevelNum":3,"Coin":100,"Note":1})", false,
       R"({"CurrentLevelNum":9,"Coin":900})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.File("SaveData"));
    if (c.onDisk) folder.Write(kSave, c.onDisk);
    auto* save = Create();
    platform.NotifyPause(true);  // the first hide: writes what it has, or finds it written already
    platform.NotifyPause(false);
    folder.Write(kSave, R"({"CurrentLevelNum":9,"Coin":900})");  // another copy saves meanwhile
    if (c.change) save->SetCoin(save->Coin() + 1);
    platform.NotifyPause(true);
    EXPECT_FALSE(save->LastSaveFailed());
    EXPECT_EQ(folder.Read(kSave), c.after);
    platform.NotifyPause(false);
    scene.reset();
  }
  // A file removed under it is written again, unchanged or not.
  auto* save = Create();
  std::filesystem::remove(folder.File(kSave));
  platform.NotifyQuit();
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":9,"Coin":900})");
  EXPECT_FALSE(save->LastSaveFailed());
}

TEST_F(SaveSvcTest, ResumeWithoutPauseWritesNothing) {
  Create();
  platform.NotifyPause(false);
  EXPECT_FALSE(folder.Exists(kSave));
}

// A request only marks the record as due; the next frame writes it and clears the mark. The second
// frame, with coin at 6 but no new request, must leave the 5 in the file.
TEST_F(SaveSvcTest, RequestSaveWritesOnTheNextFrameTickOnce) {
  auto* save = Create();
  save->SetCoin(5);
  save->RequestSave();
  EXPECT_FALSE(folder.Exists(kSave));
  scene->RunFrame(1 / 60.f);
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":5})");
  EXPECT_FALSE(save->NeedSave());
  save->SetCoin(6);
  scene->RunFrame(1 / 60.f);
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":5})");
}

// Each key is read on its own: a missing one keeps its default (level 1, coin 0), while key order
// and unknown keys make no difference. None of these files may cause a log line.
TEST_F(SaveSvcTest, ReadingRules) {
  struct Case {
    const char* text;
    int level;
    int coin;
  };
  const Case cases[] = {
      {R"({"CurrentLevelNum":3})", 3, 0},
      {R"({"Coin":20})", 1, 20},
      {R"({"Coin":20,"CurrentLevelNum":4})", 4, 20},
      {R"({"Extra":"x","CurrentLevelNum":2,"Coin":9,"More":[1]})", 2, 9},
      {R"({"CurrentLevelNum":42,"Coin":-5})", 42, -5},  // values are not checked
      {"{}", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    folder.Write(kSave, c.text);
    engine::LogCapture log;
    auto* save = Create();
    EXPECT_EQ(save->CurrentLevelNum(), c.level);
    EXPECT_EQ(save->Coin(), c.coin);
    EXPECT_TRUE(log.Lines().empty());
    // Releases the folder before the next case replaces the file and creates a new service.
    scene.reset();
  }
}

TEST_F(SaveSvcTest, BrokenFileIsKeptAsideOnceAndPlayStartsFromDefaults) {
  // One bad value rejects the whole record: the row with level 3 and coin 1.5 must still give
  // level 1, not a mix of file and defaults. 3000000000 is a valid JSON integer but exceeds the
  // int maximum of 2147483647.
  const char* broken[] = {
      "{\"CurrentLevelNum\":",           // not JSON
      "[1,2]",                           // not an object
      R"({"CurrentLevelNum":"3"})",      // wrong type
      R"({"CurrentLevelNum":3,"Coin":1.5})",  // fraction where an integer is expected
      R"({"Coin":true})",
      R"({"Coin":3000000000})",          // does not fit
  };
  int n = 0;
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    ++n;
    folder.Write(kSave, text);
    engine::LogCapture log;
    auto* save = Create();
    EXPECT_EQ(save->CurrentLevelNum(), 1);
    EXPECT_EQ(save->Coin(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("GameData.json"));
    // Files set aside by earlier rows stay in the folder, so the number goes up with each row: the
    // third broken text ends up in .broken-3.
    const std::string aside = std::string(kSave) + ".broken-" + std::to_string(n);
    EXPECT_EQ(folder.Read(aside), text);
    EXPECT_TRUE(log.Contains("GameData.json.broken-" + std::to_string(n)));
    EXPECT_FALSE(folder.Exists(kSave));
    // Moving the broken file away frees the name, so an ordinary save of the defaults succeeds
    // without touching the copy.
    platform.NotifyQuit();
    EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":0})");
    EXPECT_EQ(folder.Read(aside), text);  // never overwritten
    scene.reset();
  }
}

TEST_F(SaveSvcTest, UnreadableFileIsKeptAside) {
  // A folder sitting at the save file's own path cannot be read as a file. It is moved aside
  // whole, including its inner folder, and the save below then finds the path free.
  std::filesystem::create_directories(folder.File(std::string(kSave) + "/inner"));
  engine::LogCapture log;
  auto* save = Create();
  EXPECT_EQ(save->CurrentLevelNum(), 1);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(folder.File(std::string(kSave) + ".broken-1/inner")));
  EXPECT_TRUE(save->SaveData());
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":0})");
}

TEST_F(SaveSvcTest, WrongTypeNamesTheKey) {
  folder.Write(kSave, R"({"CurrentLevelNum":3,"Coin":"many"})");
  engine::LogCapture log;
  Create();
  EXPECT_TRUE(log.Contains("Coin"));
}

TEST_F(SaveSvcTest, FailedWriteIsReportedAndRetriedAtTheNextPauseOrQuit) {
  // A plain file named SaveData makes it impossible to create the folder of that name, so every
  // write fails until the file is removed.
  folder.Write("SaveData", "a file where the folder should be");
  auto* save = Create();
  save->SetCoin(12);
  {
    // Capture starts after creation, so the single line counted here comes from the failed write
    // alone.
    engine::LogCapture log;
    platform.NotifyPause(true);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("GameData.json"));
  }
  std::filesystem::remove(folder.File("SaveData"));
  // The failed pause still counts as a pause. The platform has to resume first, or the next call
  // would be no transition and nothing would be retried.
  platform.NotifyPause(false);
  platform.NotifyPause(true);
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":12})");

  // By now SaveData is a real folder with a save in it, so it takes remove_all to clear the way
  // for the blocking file.
  std::filesystem::remove_all(folder.File("SaveData"));
  folder.Write("SaveData", "again in the way");
  save->SetCoin(13);
  {
    engine::LogCapture log;
    platform.NotifyQuit();
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  std::filesystem::remove(folder.File("SaveData"));
  // Quit has no transition rule: a second notification writes again, which makes this retry
  // possible.
  platform.NotifyQuit();
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":1,"Coin":13})");
}

// A second copy of the game on the same folder must not write its older record over the first's.
TEST_F(SaveSvcTest, ASecondCopyOnTheSameFolderPlaysWithoutSaving) {
  folder.Write(kSave, R"({"CurrentLevelNum":5,"Coin":150})");
  auto* first = Create();
  // A platform of its own keeps the events apart: quitting one copy does not make the other save.
  engine::HeadlessPlatform otherPlatform{folder.Path()};
  engine::Scene other(&otherPlatform);
  auto* second = other.CreateObject("Root")->AddComponent<game::SaveSvc>();
  EXPECT_FALSE(first->FolderHeldElsewhere());
  EXPECT_TRUE(second->FolderHeldElsewhere());
  EXPECT_EQ(second->Coin(), 150);  // it still reads the progress it plays from
  second->SetCoin(0);
  otherPlatform.NotifyQuit();
  EXPECT_TRUE(second->LastSaveFailed());
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":5,"Coin":150})");
  first->SetCoin(200);
  platform.NotifyQuit();
  EXPECT_FALSE(first->LastSaveFailed());
  EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":5,"Coin":200})");
  // Once the first copy is gone, the folder is free for the next one.
  scene.reset();
  EXPECT_FALSE(Create()->FolderHeldElsewhere());
}

// A lock file that cannot serve (a folder in its place, a link anywhere) leaves no way to know who
// else writes: the game says so once, plays from the save and never writes it.
TEST_F(SaveSvcTest, ALockFileThatCannotServeMeansPlayingWithoutSaving) {
  const std::string lock = folder.File(game::SaveSvc::LockFileName);
  const std::string outside = folder.File("elsewhere.txt");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(lock); }},
      {"a link", [&] { std::filesystem::create_symlink(outside, lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write(kSave, R"({"CurrentLevelNum":5,"Coin":150})");
    c.make();
    engine::LogCapture log;
    auto* save = Create();
    EXPECT_TRUE(save->LockRefused());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(game::SaveSvc::LockFileName)) << log.Lines()[0];
    EXPECT_TRUE(log.Contains("plays without saving")) << log.Lines()[0];
    EXPECT_EQ(save->Coin(), 150);
    save->SetCoin(0);
    platform.NotifyQuit();
    EXPECT_TRUE(save->LastSaveFailed());
    EXPECT_EQ(folder.Read(kSave), R"({"CurrentLevelNum":5,"Coin":150})");
    EXPECT_FALSE(std::filesystem::exists(outside));
    scene.reset();
    std::filesystem::remove_all(lock);
  }
  // The first run's folder does not exist yet: it is made, locked and saved to.
  engine::HeadlessPlatform fresh{folder.File("new/deeper")};
  engine::Scene scene2(&fresh);
  auto* first = scene2.CreateObject("Root")->AddComponent<game::SaveSvc>();
  EXPECT_FALSE(first->LockRefused());
  first->SetCoin(7);
  fresh.NotifyQuit();
  EXPECT_FALSE(first->LastSaveFailed());
}

TEST_F(SaveSvcTest, ClearUserDataRemovesFileAndPreferencesButNotTheRecord) {
  auto* save = Create();
  save->SetCurrentLevelNum(5);
  save->SaveData();
  engine::Preferences prefs(folder.Path());
  prefs.SetInt("volume", 3);
  ASSERT_TRUE(prefs.Save());
  save->ClearUserData();
  EXPECT_FALSE(folder.Exists(kSave));
  EXPECT_TRUE(save->IsFisrtPlay());
  // Read through a new object, because prefs above still holds its values in memory and would not
  // show what is on disk.
  EXPECT_EQ(engine::Preferences(folder.Path()).Count(), 0u);
  EXPECT_EQ(save->CurrentLevelNum(), 5);
}

TEST_F(SaveSvcTest, DestroyedServiceStopsListening) {
  auto* save = Create();
  scene->Destroy(&save->GetSceneObject());
  // Destruction is carried out during a frame, so one must run before the quit. The scene and
  // platform live on, and a service still subscribed would create the file.
  scene->RunFrame(1 / 60.f);
  platform.NotifyQuit();
  EXPECT_FALSE(folder.Exists(kSave));
}

// On the root template, the record is already loaded when the object exists, before any start.
TEST_F(SaveSvcTest, RootTemplateServicesLoadAtCreation) {
  folder.Write(kSave, R"({"CurrentLevelNum":4,"Coin":30})");
  engine::ComponentRegistry registry;
  // Makes the type names used in the template below known to the registry, so it has to come
  // before parsing.
  game::RegisterDataServiceComponents(registry);
  engine::ResourceStore store(folder.Path(), registry);
  auto root = engine::ParseTemplate(
      engine::Json::parse(R"({"name":"Root","components":[{"type":"SaveSvc"},{"type":"ResSvc"}]})"), "root", store);
  ASSERT_TRUE(root);
  scene = std::make_unique<engine::Scene>(&platform);
  auto* object = root->Instantiate(*scene);
  // No frame has run since Instantiate, so the values below prove that loading does not wait for a
  // start step.
  auto* save = object->GetComponent<game::SaveSvc>();
  ASSERT_TRUE(save && object->GetComponent<game::ResSvc>());
  EXPECT_EQ(save->CurrentLevelNum(), 4);
  EXPECT_EQ(save->Coin(), 30);
}

TEST(SaveSvc, WithoutADataFolderPlayGoesOnUnsaved) {
  engine::HeadlessPlatform platform("");
  engine::Scene scene(&platform);
  engine::LogCapture log;
  auto* save = scene.CreateObject("Root")->AddComponent<game::SaveSvc>();
  EXPECT_EQ(save->CurrentLevelNum(), 1);
  // The failure shows in the return value and the log, while the default record stays usable.
  EXPECT_FALSE(save->SaveData());
  EXPECT_FALSE(log.Lines().empty());
}

TEST(Preferences, RoundTripAndClear) {
  testutil::TempFolder folder;
  {
    // The inner scope ends this object before the next one is created, so the values below come
    // from the file.
    engine::Preferences prefs(folder.Path());
    prefs.SetString("name", "w");
    prefs.SetInt("n", 4);
    ASSERT_TRUE(prefs.Save());
  }
  engine::Preferences read(folder.Path());
  EXPECT_EQ(read.GetString("name"), "w");
  EXPECT_EQ(read.GetInt("n"), 4);
  EXPECT_EQ(read.GetInt("missing", -1), -1);
  // Clear drops both the file and the values already loaded into this object.
  EXPECT_TRUE(read.Clear());
  EXPECT_FALSE(folder.Exists("prefs.json"));
  EXPECT_FALSE(read.HasKey("n"));
}

TEST(Storage, AtomicWriteReplacesAndFailsWithoutTouchingTheOldFile) {
  testutil::TempFolder folder;
  const std::string file = folder.File("f.json");
  ASSERT_TRUE(engine::WriteFileAtomic(file, "one"));
  ASSERT_TRUE(engine::WriteFileAtomic(file, "two"));
  EXPECT_EQ(folder.Read("f.json"), "two");
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomic(folder.File("missing/f.json"), "x", &error));
  EXPECT_FALSE(error.empty());
  // A folder in the way of the rename: the temporary goes, nothing else changes.
  std::filesystem::create_directories(folder.File("dir.json/inner"));
  EXPECT_FALSE(engine::WriteFileAtomic(folder.File("dir.json"), "x", &error));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"dir.json", "f.json"}));
}

}  // namespace
