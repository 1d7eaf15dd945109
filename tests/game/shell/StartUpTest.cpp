/*
 * Runs the game headless to check the order in which its systems come up, how the music and camera
 * settle over the first frames, and which level a save leads to. The order test swaps two systems
 * of the start scene for probes, which copy the state of the game's registry into file-wide
 * snapshots when their initialisation runs. The other tests boot the shipped scene through
 * HeadlessGame and step it frame by frame, since part of the start-up finishes only on later
 * frames. The level tests share a helper that compares the placed buildings with the level's own
 * data.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "apps/harness/HeadlessGame.h"
#include "game/buildings/Building.h"
#include "game/level/LevelReader.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/root/StartSys.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

// What the registry held when each system's initialisation ran.
struct RegistrySnapshot {
  bool save = false, res = false, audio = false, windows = false, start = false, level = false;
  bool startWindowOpen = false;
};
// Read as the game reads it, from the component whose initialisation runs.
RegistrySnapshot Snapshot(const engine::Component& reader) {
  const game::GameContext& registry = *game::GameContext::Of(reader);
  RegistrySnapshot s;
  s.save = registry.SaveSvc.IsValid();
  s.res = registry.ResSvc.IsValid();
  s.audio = registry.AudioSvc.IsValid();
  s.windows = registry.WindMgr.IsValid();
  s.start = registry.StartSys.IsValid();
  s.level = registry.LevelSys.IsValid();
  // Both the manager and the window may still be absent when a probe runs; startWindowOpen then
  // keeps its false default.
  if (auto* w = registry.WindMgr ? registry.WindMgr->GetWind<game::StartWind>() : nullptr)
    s.startWindowOpen = w->IsOpen();
  return s;
}

// Filled by the probes while the order test runs its single frame, and read only after it. A probe
// that never ran would leave all flags false, so the EXPECT_TRUE checks would fail.
RegistrySnapshot atStartInit, atLevelInit;

class ProbeStartSys : public game::StartSys {
 public:
  void InitSys() override {
    // The snapshot must come before the base call, which would otherwise change the state being
    // recorded.
    atStartInit = Snapshot(*this);
    StartSys::InitSys();
  }
};
// Records the snapshot and does not call the base InitSys, so the base initialisation never runs
// under this probe. Inheriting the reflected fields lets the scene's LevelSys entry be read for
// the probe as well.
class ProbeLevelSys : public game::LevelSys {
 public:
  static void Reflect(engine::FieldList<ProbeLevelSys>& f) { f.Inherit<game::LevelSys>(); }
  void InitSys() override { atLevelInit = Snapshot(*this); }
};

// The shipped start scene with the two systems swapped for probes.
std::string ProbeScene(engine::ResourceStore& store) {
  std::string text = *store.LoadText("Scenes/Start");
  // The quotes are part of the search text, so only a whole JSON string matches, not a longer name
  // that contains it. Only the first occurrence is replaced.
  for (auto [from, to] : {std::pair<std::string, std::string>{"\"StartSys\"", "\"ProbeStartSys\""},
                          {"\"LevelSys\"", "\"ProbeLevelSys\""}}) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // EXPECT_NE does not stop the function, and replace at npos would throw.
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

TEST(StartUp, EachEntryIsPublishedBeforeItsInitialisationAndNoLaterOne) {
  HeadlessGame game;
  // The probe names must be registered before the template is parsed, because the edited scene
  // refers to them by type name.
  game.App().MutableRegistry().Register<ProbeStartSys>("ProbeStartSys");
  game.App().MutableRegistry().Register<ProbeLevelSys>("ProbeLevelSys");
  auto tpl = engine::ParseTemplate(engine::Json::parse(ProbeScene(game.App().GetStore())), "probe/Start",
                                     game.App().GetStore());
  ASSERT_TRUE(tpl);
  engine::SceneObject* root = tpl->Instantiate(game.Scene());
  // This test instantiates the scene itself instead of calling Boot, so it hands over the stores
  // before the first frame.
  root->GetComponentInChildren<game::ResSvc>()->SetStore(game.App().GetStore());
  root->GetComponentInChildren<game::LevelSys>()->SetStore(game.App().GetStore());
  game.Frames(1);

  EXPECT_TRUE(atStartInit.save && atStartInit.res && atStartInit.audio && atStartInit.windows && atStartInit.start);
  EXPECT_FALSE(atStartInit.level);
  EXPECT_TRUE(atLevelInit.save && atLevelInit.res && atLevelInit.audio && atLevelInit.windows && atLevelInit.start &&
              atLevelInit.level);
  // Entering the game comes last: the start window opens only after every system is up.
  EXPECT_FALSE(atLevelInit.startWindowOpen);
  EXPECT_TRUE(game.Game().WindMgr->GetWind<game::StartWind>()->IsOpen());
}

// The music is decoded a slice per frame after the start-up's frame, which decodes none of it.
TEST(StartUp, MusicStartsThroughTheResourceServicePublishedBeforeItOnceDecodedAfterTheStartUpFrame) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  engine::AudioSource* music = game.Game().AudioSvc->BgAudio.Get();
  ASSERT_TRUE(music);
  EXPECT_FALSE(music->Clip()) << "no music decoded on the start-up frame";
  EXPECT_TRUE(game.Game().AudioSvc->IsMusicComing());
  EXPECT_FALSE(game.Game().ResSvc->AudioCache().Contains("ResAudios/GameplayMusic"));
  game.Frames(1);
  EXPECT_TRUE(game.Game().AudioSvc->IsMusicComing()) << "a minute of music takes more than a frame";
  ASSERT_TRUE(game.WaitForMusic());
  EXPECT_TRUE(game.Game().ResSvc->AudioCache().Contains("ResAudios/GameplayMusic"));
  ASSERT_TRUE(music->Clip());
  EXPECT_GT(music->Clip()->Length(), 30) << "all of it";
  EXPECT_EQ(music->Clip()->Name(), "GameplayMusic");
  EXPECT_TRUE(music->IsPlaying());
}

TEST(StartUp, CameraFieldOfViewIsFittedToTheScreenOnce) {
  struct Case {
    int width, height;
    float factor;
  };
  // A screen wider than the authored one (landscape, a tablet) keeps the authored view, never a narrower one.
  for (const Case c : {Case{1080, 1920, 1.0f}, Case{1080, 2400, 2400.0f / 1080.0f / (1920.0f / 1080.0f)},
                       Case{1920, 1080, 1.0f}, Case{1536, 2048, 1.0f}, Case{1080, 1919, 1.0f}}) {
    HeadlessGame game({.width = c.width, .height = c.height});
    ASSERT_TRUE(game.App().Boot());
    const float authored = engine::Camera::Main(game.Scene())->fieldOfView;
    // Ten frames show that the factor is applied once: at 1.25 per frame the angle would grow more
    // than ninefold.
    game.Frames(10);
    EXPECT_FLOAT_EQ(engine::Camera::Main(game.Scene())->fieldOfView, authored * c.factor) << c.width << "x" << c.height;
  }
}

// The buildings of the loaded level, compared with a description's positions.
void ExpectLevelLoaded(HeadlessGame& game, int levelNum) {
  auto setting = game.Game().LevelSys->LevelSetting;
  auto data = game::LoadLevelData(game.App().GetStore(), setting->levelConfigs[static_cast<size_t>(levelNum - 1)].LevelCfg);
  ASSERT_TRUE(data);
  std::vector<engine::Vec3> expected;
  auto add = [&](const game::CharacterData& c) {
    for (const auto& h : c.H) expected.emplace_back(h.P.x, 0, h.P.z);
    for (const auto& t : c.T) expected.emplace_back(t.P.x, 0, t.P.z);
  };
  // Buildings are compared by index, so this order matters: player, each AI, then the optional
  // Nplayer, with H before T within each. Heights are not compared.
  add(data->Player);
  for (const auto& ai : data->AI) add(ai);
  if (data->Nplayer) add(*data->Nplayer);
  const auto& buildings = game.Level().buildings();
  // Equal sizes must be established first, as the loop indexes both lists.
  ASSERT_EQ(buildings.size(), expected.size()) << "level " << levelNum;
  for (size_t i = 0; i < expected.size(); ++i) {
    const engine::Vec3 p = buildings[i]->GetTransform().Position();
    EXPECT_NEAR(p.x, expected[i].x, 1e-4f);
    EXPECT_NEAR(p.z, expected[i].z, 1e-4f);
  }
}

TEST(StartUp, FirstRunLoadsLevelOneBehindTheStartWindow) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 1);
  EXPECT_TRUE(game.Game().WindMgr->GetWind<game::StartWind>()->IsOpen());
  EXPECT_FALSE(game.Game().WindMgr->GetWind<game::LevelWind>()->IsOpen());
  EXPECT_TRUE(game.Level().buildings().empty());  // collected on a later frame
  game.Frames(1);
  ExpectLevelLoaded(game, 1);
}

TEST(StartUp, ASaveHoldingLevelFourLoadsLevelFour) {
  HeadlessGame game({.save = R"({"CurrentLevelNum":4,"Coin":20})"});
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 20);
  ExpectLevelLoaded(game, 4);
}

TEST(StartUp, ASavedLevelOutsideTheListLoadsLevelOneAndSaysSo) {
  for (const char* save : {R"({"CurrentLevelNum":11})", R"({"CurrentLevelNum":0})", R"({"CurrentLevelNum":-3})"}) {
    // The capture starts before the game is built, so messages logged during boot are caught too.
    engine::LogCapture log;
    HeadlessGame game({.save = save});
    ASSERT_TRUE(game.Boot());
    game.Frames(1);
    EXPECT_TRUE(log.Contains("loading level 1")) << save;
    ExpectLevelLoaded(game, 1);
  }
}

}  // namespace
