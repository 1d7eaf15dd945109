#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HapticBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "apps/harness/HeadlessGame.h"
#include "engine/platform/Storage.h"
#include "game/buildings/Building.h"
#include "game/players/AIPlayerController.h"
#include "game/players/HumanPlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/HouseUI.h"
#include "game/ui/LevelWind.h"
#include "game/ui/SetupWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace {

using harness::HeadlessGame;

game::WindMgr& Windows(HeadlessGame& g) { return *g.Game().WindMgr; }
// Dereferences what GetWind returns, so ask only for windows that the booted game has.
template <class T>
T& Wind(HeadlessGame& g) {
  return *Windows(g).GetWind<T>();
}

// Works only while the harness runs the audio system on the recording backend; the haptic helper
// below relies on the same for vibration.
engine::RecordingAudioBackend& Recording(HeadlessGame& g) {
  return *g.Scene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>();
}
engine::RecordingHapticBackend& Haptics(HeadlessGame& g) {
  return *g.Scene().GetSystem<engine::HapticSystem>()->BackendAs<engine::RecordingHapticBackend>();
}
// Counts plays since the last clear. Each comparison adds 1 for a match and 0 otherwise.
int Plays(HeadlessGame& g, const std::string& clip) {
  int n = 0;
  for (const auto& e : Recording(g).Plays()) n += e.clip == clip;
  return n;
}
// Clears sound and vibration together, so that later counts cover just the step under test and not
// the boot or the clicks before it.
void ClearRecordings(HeadlessGame& g) {
  Recording(g).Clear(g.Scene().GetTime().time);
  Haptics(g).Clear();
}

// Where each building of the loaded level stands: tells levels apart.
std::vector<engine::Vec3> Layout(HeadlessGame& g) {
  // Positions are kept in list order and compared exactly by the tests, so the same level must
  // list its buildings in the same order on each load.
  std::vector<engine::Vec3> out;
  for (const auto& b : g.Level().buildings())
    if (b.Get()) out.push_back(b->WayPos());
  return out;
}

// Level n as a fresh game loads it (beside any game the test runs).
std::vector<engine::Vec3> LayoutOfLevel(int n) {
  HeadlessGame g;
  // A failed boot gives an empty layout. Callers assert that the result is not empty, because two
  // empty layouts would compare equal.
  if (!g.Boot()) return {};
  g.Game().LevelSys->LoadLevel(n);
  g.Frames(3);
  return Layout(g);
}

size_t Labels(HeadlessGame& g) {
  std::vector<game::HouseUI*> labels;
  Wind<game::DynamicWind>(g).GetSceneObject().GetComponentsInChildren(labels);
  return labels.size();
}

engine::Vec2 MiddleOf(game::WindowBase& wind, const std::string& path) {
  engine::Transform* t = wind.GetTransform().Find(path);
  auto* rect = t ? t->GetSceneObject().GetComponent<engine::RectTransform>() : nullptr;
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The test
  // goes on with a point outside the screen, where a click should hit no button.
  EXPECT_NE(rect, nullptr) << path;
  if (!rect) return engine::Vec2(-1, -1);
  engine::Vec3 c[4];
  rect->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal, so their mean is the centre: (100, 200) and (300, 260) give
  // (200, 230).
  return engine::Vec2((c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2);
}
// A press and release at a screen point, through the platform's pointer and the UI input.
void PressAndRelease(HeadlessGame& g, engine::Vec2 at) {
  g.Platform().SetPointer(true, at);
  // Press and release need a frame each; set within one frame, only the release would be there to
  // see.
  g.Frames(1);
  g.Platform().SetPointer(false, at);
  g.Frames(1);
}
// A player's click on a button of a window that has been open for a moment.
void ClickButton(HeadlessGame& g, game::WindowBase& wind, const std::string& path) {
  // The cast drops the fraction, so one frame is added to be sure the guard has passed: a quotient
  // of 17.9 becomes 17, then 18 frames.
  g.Frames(static_cast<int>(game::WindowBase::kPressGuardSeconds / HeadlessGame::kFrame) + 1);
  PressAndRelease(g, MiddleOf(wind, path));
}

engine::Vec2 ScreenOf(HeadlessGame& g, const engine::Vec3& world) {
  // The scene must have a main camera, so call this once a level is loaded.
  const engine::Camera* camera = engine::Camera::Main(g.Scene());
  const engine::Vec3 s = camera->WorldToScreenPoint(world);
  return engine::Vec2(s.x, s.y);
}

// The sim script's winning gesture on level 1: press on building 0, drag to building 2, release.
void DrawWay(HeadlessGame& g, size_t from, size_t to) {
  const auto& list = g.Level().buildings();
  const engine::Vec2 a = ScreenOf(g, list[from]->WayPos()), b = ScreenOf(g, list[to]->WayPos());
  // The first frame holds the pointer still on the starting building, so that the press lands
  // there before the drag begins.
  g.Platform().SetPointer(true, a);
  g.Frames(1);
  for (int i = 1; i <= 30; ++i) {
    // Moves in 30 equal steps, one per frame: step 15 is half-way and step 30 lies on the target.
    // A jump straight to the target would skip the points between.
    g.Platform().SetPointer(true, a + (b - a) * (static_cast<float>(i) / 30.0f));
    g.Frames(1);
  }
  // Stays pressed on the target for a while before letting go.
  g.Frames(12);
  g.Platform().SetPointer(false, b);
  g.Frames(1);
}

// A null controller gives false, so a building without an owner counts as not human.
bool IsHuman(const game::PlayerController* c) { return dynamic_cast<const game::HumanPlayerController*>(c) != nullptr; }

// Asks before each frame, so a condition that already holds costs no frames, and once more at the
// end, so that the last frame counts too. With maxFrames 0 it asks exactly once.
bool RunUntil(HeadlessGame& g, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    g.Frames(1);
  }
  return done();
}

// Forces the end of a match without playing it. The two directions differ: for the human, every
// building held by anyone else changes hands, while for the computer only the human's buildings
// do, so neutral ones stay neutral. If several controllers match, the last in the list receives
// the buildings. The closing CheckWinFail has the level judge the new ownership at once.
void HandEverythingTo(HeadlessGame& g, bool toHuman) {
  game::PlayerController* side = nullptr;
  for (const auto& c : g.Level().playerControllers()) {
    if (toHuman && dynamic_cast<game::HumanPlayerController*>(c.Get())) side = c.Get();
    if (!toHuman && dynamic_cast<game::AIPlayerController*>(c.Get())) side = c.Get();
  }
  // A fatal failure leaves this helper but not the test that called it; callers notice it when the
  // win or fail window they then expect is not open.
  ASSERT_NE(side, nullptr);
  for (const auto& b : g.Level().buildings())
    if (b.Get() && b->Owner() != side &&
        (toHuman || dynamic_cast<game::HumanPlayerController*>(b->Owner())))
      b->ChangeOwner(*side);
  g.Level().CheckWinFail();
}

TEST(GameWindows, StartWindowShowsTheSavedLevelAndCoins) {
  HeadlessGame game({.save = R"({"CurrentLevelNum":3,"Coin":1250})"});
  ASSERT_TRUE(game.Boot());
  auto& start = Wind<game::StartWind>(game);
  ASSERT_TRUE(start.IsOpen());
  EXPECT_EQ(start.txtLevel->GetText(), "Level 3");
  EXPECT_EQ(start.txtCoin->GetText(), "1250");
}

// A saved number outside the level list plays level 1, and the record and every caption say so.
TEST(GameWindows, ASavedLevelOutsideTheListPlaysAndShowsLevelOne) {
  for (int saved : {11, 0, -3, 1000000}) {
    SCOPED_TRACE(saved);
    // Set up before the game is created, so that a message written during boot is captured as
    // well.
    engine::LogCapture log;
    HeadlessGame game({.save = R"({"CurrentLevelNum":)" + std::to_string(saved) + R"(,"Coin":0})"});
    ASSERT_TRUE(game.Boot());
    game.Frames(2);
    EXPECT_TRUE(log.Contains("level " + std::to_string(saved) + " is outside 1 to"));
    const auto level1 = LayoutOfLevel(1);  // a second game beside this one
    ASSERT_FALSE(level1.empty());
    EXPECT_EQ(Layout(game), level1);
    EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 1);
    EXPECT_EQ(Wind<game::StartWind>(game).txtLevel->GetText(), "Level 1");
    // The handler is called directly, so no waiting for the press guard is needed.
    Wind<game::StartWind>(game).ClickBtnStart();
    EXPECT_EQ(Wind<game::LevelWind>(game).txtLevel->GetText(), "Level 1");
  }
}

TEST(GameWindows, SettingsSwitchesShowTheirFacesClickUnderTheOldSoundAndChangeTheService) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  ASSERT_TRUE(game.WaitForMusic());
  game::AudioSvc& audio = *game.Game().AudioSvc;
  auto& setup = Wind<game::SetupWind>(game);
  Wind<game::StartWind>(game).ClickBtnSetup();
  ASSERT_TRUE(setup.IsOpen());
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen()) << "the start window stays beneath";
  for (const auto* s : {&setup.MusicOnSprite, &setup.MusicOffSprite, &setup.SoundOnSprite, &setup.SoundOffSprite,
                        &setup.VibraOnSprite, &setup.VibraOffSprite})
    ASSERT_TRUE(*s) << "every switch face is set";
  EXPECT_NE(setup.MusicOnSprite, setup.MusicOffSprite);
  EXPECT_NE(setup.SoundOnSprite, setup.SoundOffSprite);
  EXPECT_NE(setup.VibraOnSprite, setup.VibraOffSprite);
  EXPECT_EQ(setup.Music->GetSprite(), setup.MusicOnSprite);
  EXPECT_EQ(setup.Sound->GetSprite(), setup.SoundOnSprite);
  EXPECT_EQ(setup.Vibra->GetSprite(), setup.VibraOnSprite);

  ClearRecordings(game);
  setup.ClickBtnSound();
  EXPECT_FALSE(audio.IsOpenAudio());
  EXPECT_EQ(setup.Sound->GetSprite(), setup.SoundOffSprite);
  EXPECT_EQ(Plays(game, "ButtonClick"), 1) << "switching sound off still clicks";
  // ... and the click is heard: the voice playing it is not muted by the switch it told of.
  auto heardClicks = [&] {
    int n = 0;
    for (const auto* v : Recording(game).PlayingVoices(game.Scene().GetTime().time))
      n += v->clip && v->clip->Name() == "ButtonClick" && !v->muted;
    return n;
  };
  EXPECT_EQ(heardClicks(), 1) << "switching sound off";
  game.Frames(30);  // the click has ended
  ClearRecordings(game);
  setup.ClickBtnSound();
  EXPECT_TRUE(audio.IsOpenAudio());
  EXPECT_EQ(setup.Sound->GetSprite(), setup.SoundOnSprite);
  EXPECT_EQ(Plays(game, "ButtonClick"), 1) << "switching sound on clicks under the new sound";
  EXPECT_EQ(heardClicks(), 1) << "switching sound on";

  setup.ClickBtnMusic();
  EXPECT_FALSE(audio.IsOpenMusic());
  EXPECT_TRUE(audio.BgAudio->Mute());
  EXPECT_EQ(setup.Music->GetSprite(), setup.MusicOffSprite);
  setup.ClickBtnMusic();
  EXPECT_TRUE(audio.IsOpenMusic());
  EXPECT_FALSE(audio.BgAudio->Mute());
  EXPECT_TRUE(audio.BgAudio->IsPlaying());
  EXPECT_EQ(setup.Music->GetSprite(), setup.MusicOnSprite);

  setup.ClickBtnVibra();
  EXPECT_FALSE(audio.IsOpenShake());
  EXPECT_EQ(setup.Vibra->GetSprite(), setup.VibraOffSprite);
  EXPECT_TRUE(Haptics(game).Pulses().empty()) << "no confirming vibration";
  setup.ClickBtnVibra();
  EXPECT_TRUE(audio.IsOpenShake());
  EXPECT_EQ(setup.Vibra->GetSprite(), setup.VibraOnSprite);
  EXPECT_TRUE(Haptics(game).Pulses().empty());

  ClearRecordings(game);
  setup.ClickBtnClose();
  EXPECT_FALSE(setup.IsOpen());
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_EQ(Plays(game, "CloseWindow"), 1);
  EXPECT_EQ(Plays(game, "ButtonClick"), 0);
}

TEST(GameWindows, WinAndFailWindowsPlayTheirSoundAndOneDefaultVibration) {
  // The window type is a template argument and cannot be stored in a table, so each case wraps its
  // calls in functions.
  struct Case {
    std::function<void(HeadlessGame&)> open;
    std::function<bool(HeadlessGame&)> isOpen;
    std::string sound;
  };
  const std::vector<Case> cases = {
      {[](HeadlessGame& g) { Windows(g).OpenWind<game::WinWind>(false); },
       [](HeadlessGame& g) { return Wind<game::WinWind>(g).IsOpen(); }, "OpenVictoryWindow"},
      {[](HeadlessGame& g) { Windows(g).OpenWind<game::FailWind>(false); },
       [](HeadlessGame& g) { return Wind<game::FailWind>(g).IsOpen(); }, "OpenLoseWindow"},
  };
  for (const auto& c : cases) {
    // A fresh game for each case keeps one window's sound and vibration out of the other's counts.
    HeadlessGame game;
    ASSERT_TRUE(game.Boot());
    ClearRecordings(game);
    c.open(game);
    EXPECT_TRUE(c.isOpen(game)) << c.sound;
    EXPECT_EQ(Plays(game, c.sound), 1);
    // The total is checked beside the named clip, so an extra sound on opening would fail here.
    EXPECT_EQ(Recording(game).Plays().size(), 1u) << c.sound;
    ASSERT_EQ(Haptics(game).Pulses().size(), 1u) << c.sound;
    EXPECT_EQ(Haptics(game).Pulses()[0].kind, engine::HapticKind::Default);
  }
}

// Boots the game on its save, starts the saved level and hands every building to the human.
void StartAndWin(HeadlessGame& game) {
  // A fatal failure in here ends only this helper, which is why the tests wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  Wind<game::StartWind>(game).ClickBtnStart();
  game.Frames(2);
  HandEverythingTo(game, true);
  game.Frames(1);
  ASSERT_TRUE(Wind<game::WinWind>(game).IsOpen());
}

// A won level pays 50 coins once: a second press of next on the closed window pays nothing.
TEST(GameWindows, NextPaysFiftyCoinsOncePerWinAndLoadsTheAdvancedLevel) {
  HeadlessGame game({.save = R"({"CurrentLevelNum":1,"Coin":100})"});
  ASSERT_NO_FATAL_FAILURE(StartAndWin(game));
  const auto level2 = LayoutOfLevel(2);
  ASSERT_FALSE(level2.empty());
  // The win moves the saved level on at once, while the coins wait for the press of next.
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 2);
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 100) << "the reward is not paid at the win";
  std::vector<engine::Text*> texts;
  Wind<game::WinWind>(game).GetSceneObject().GetComponentsInChildren(texts);
  for (const engine::Text* t : texts) {
    std::string lower = t->GetText();
    // Passed through unsigned char because tolower is undefined for negative values, which bytes
    // outside ASCII can be where char is signed.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find("coin"), std::string::npos) << "the reward is not shown: " << t->GetText();
    // The search for 50 would also find 150, so a caption with the new total fails too.
    EXPECT_EQ(lower.find("50"), std::string::npos) << "the reward is not shown: " << t->GetText();
  }

  ClearRecordings(game);
  // Collected before the click, since the click brings in the next level and its own list of
  // buildings. The references then show that the old objects still exist but are no longer active.
  std::vector<engine::Ref<engine::SceneObject>> won;
  for (const auto& b : game.Level().buildings()) won.emplace_back(&b->GetSceneObject());
  Wind<game::WinWind>(game).ClickBtnNext();
  // The won level goes at the end of this frame, but this frame draws only the next one.
  for (const auto& o : won) {
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->ActiveInHierarchy()) << o->Name();
  }
  Wind<game::WinWind>(game).ClickBtnNext();
  game.Frames(3);
  // Next is heard, and nothing cuts its click short: no coin flight starts.
  const auto plays = Recording(game).Plays();
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].clip, "ButtonClick");
  // A negative stoppedAt stands for a voice that was not stopped.
  EXPECT_LT(Recording(game).Voice(plays[0].voice)->stoppedAt, 0);
  for (engine::Transform* t : Wind<game::StartWind>(game).GetTransform().Children())
    EXPECT_NE(t->GetSceneObject().Name(), "Coin");
  // 100 + 50 = 150; had the second press paid as well, this would be 200.
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 150);
  EXPECT_EQ(Wind<game::StartWind>(game).txtCoin->GetText(), "150");
  EXPECT_EQ(Wind<game::StartWind>(game).txtLevel->GetText(), "Level 2");
  EXPECT_EQ(Layout(game), level2);
}

// Saved values at the top of 32 bits: the reward stays in range, never wrapping negative, and the
// level outside the list plays as level 1, so the win advances to level 2.
TEST(GameWindows, AWinOnTheLargestSavedValuesSaturatesTheCoinsAndAdvancesFromLevelOne) {
  // 2147483600 + 50 would be 2147483650, which is 3 above the largest 32-bit signed value, so the
  // sum has to stop at 2147483647.
  HeadlessGame game({.save = R"({"CurrentLevelNum":2147483647,"Coin":2147483600})"});
  ASSERT_NO_FATAL_FAILURE(StartAndWin(game));
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 2);
  Wind<game::WinWind>(game).ClickBtnNext();
  game.Frames(3);
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 2147483647);
  // The quit notice comes before the file is read, so that the record on disk is the final one.
  // The exact text is compared, which also fixes the key order; an unreadable file gives an empty
  // string and fails.
  game.Platform().NotifyQuit();
  EXPECT_EQ(engine::ReadWholeFile(game.DataDir() + "/SaveData/GameData.json", 4096).value_or(""),
            R"({"CurrentLevelNum":2,"Coin":2147483647})");
}

TEST(GameWindows, TryAgainAndRestartKeepTheLevel) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  const auto level1 = LayoutOfLevel(1);
  ASSERT_FALSE(level1.empty());
  Wind<game::StartWind>(game).ClickBtnStart();
  game.Frames(2);
  // Shows that there were labels to remove, so the zero after the restart means something.
  ASSERT_GT(Labels(game), 0u);
  Wind<game::LevelWind>(game).ClickBtnRestart();
  game.Frames(3);
  EXPECT_EQ(Labels(game), 0u);
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_FALSE(Wind<game::LevelWind>(game).IsOpen());
  EXPECT_EQ(Layout(game), level1);

  Wind<game::StartWind>(game).ClickBtnStart();
  game.Frames(2);
  // Loses the match by giving the human's buildings to the computer.
  HandEverythingTo(game, false);
  game.Frames(1);
  ASSERT_TRUE(Wind<game::FailWind>(game).IsOpen());
  EXPECT_EQ(game.Game().SaveSvc->CurrentLevelNum(), 1);
  Wind<game::FailWind>(game).ClickBtnTryAgain();
  game.Frames(3);
  EXPECT_FALSE(Wind<game::FailWind>(game).IsOpen());
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_EQ(Wind<game::StartWind>(game).txtLevel->GetText(), "Level 1");
  // Neither the restart nor the lost match pays anything.
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 0);
  EXPECT_EQ(Layout(game), level1);
}

// Every button of the start window (and the settings close and restart buttons) answers a real pointer click through the UI input.
TEST(GameWindows, StartWindowButtonsAnswerAPointerClick) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  ClickButton(game, Wind<game::StartWind>(game), "Content/BtnSetup");
  EXPECT_TRUE(Wind<game::SetupWind>(game).IsOpen());
  // The start window is still open beneath the settings, so this click also shows that the upper
  // window gets the pointer.
  ClickButton(game, Wind<game::SetupWind>(game), "Content/Panel/BtnClose");
  EXPECT_FALSE(Wind<game::SetupWind>(game).IsOpen());
  ClickButton(game, Wind<game::StartWind>(game), "Content/BtnStart");
  EXPECT_FALSE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_TRUE(Wind<game::LevelWind>(game).IsOpen());
  game.Frames(2);
  ASSERT_GT(Labels(game), 0u);
  ClickButton(game, Wind<game::LevelWind>(game), "Content/BtnRestart");
  EXPECT_FALSE(Wind<game::LevelWind>(game).IsOpen());
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_EQ(Labels(game), 0u);
}

// A double click on next: the start button comes up where next was, and the second click is not its.
TEST(GameWindows, AButtonJustOpenedUnderThePointerIgnoresTheClickMeantForTheOldOne) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  ClickButton(game, Wind<game::StartWind>(game), "Content/BtnStart");
  game.Frames(2);
  HandEverythingTo(game, true);
  // PressAndRelease does not wait for the press guard as ClickButton does, so the win window gets
  // time to settle here.
  game.Frames(30);
  ASSERT_TRUE(Wind<game::WinWind>(game).IsOpen());
  // Taken while the win window is open and kept, because the later clicks must hit this very point
  // after the window has gone.
  const engine::Vec2 next = MiddleOf(Wind<game::WinWind>(game), "Content/BtnNext");
  PressAndRelease(game, next);
  ASSERT_TRUE(Wind<game::StartWind>(game).IsOpen());
  game.Frames(4);  // the second click of a double click, about 0.1 s later
  PressAndRelease(game, next);
  EXPECT_TRUE(Wind<game::StartWind>(game).IsOpen()) << "the second click of next did not start the match";
  EXPECT_FALSE(Wind<game::LevelWind>(game).IsOpen());
  // Once the window has settled, the same point is its start button.
  game.Frames(static_cast<int>(game::WindowBase::kPressGuardSeconds / HeadlessGame::kFrame));
  // No extra frame is added to the rounded-down wait above: the four idle frames and the two of
  // the ignored click have already passed since the window opened.
  PressAndRelease(game, next);
  EXPECT_FALSE(Wind<game::StartWind>(game).IsOpen());
  EXPECT_TRUE(Wind<game::LevelWind>(game).IsOpen());
}

// As a player goes: start by the pointer, win level 1 by drawing a way, next, then lose level 2 and
// try again.
TEST(GameWindows, AFullLoopByThePointer) {
  HeadlessGame game;
  ASSERT_TRUE(game.Boot());
  game.Frames(1);
  const auto level2 = LayoutOfLevel(2);
  ASSERT_FALSE(level2.empty());
  ClickButton(game, Wind<game::StartWind>(game), "Content/BtnStart");
  ASSERT_TRUE(Wind<game::LevelWind>(game).IsOpen());
  EXPECT_EQ(Wind<game::LevelWind>(game).txtLevel->GetText(), "Level 1");
  game.Frames(30);
  DrawWay(game, 0, 2);
  // Then as a player would: whenever the computer holds a building, send a way at it from one of ours.
  bool won = false;
  for (int round = 0; round < 20 && !won; ++round) {
    // Waits up to 900 frames for the win before stepping in with new ways, so the 20 rounds are
    // bounded at 18000 frames plus the drawing.
    won = RunUntil(game, [&game] { return Wind<game::WinWind>(game).IsOpen(); }, 15 * 60);
    if (won) break;
    const auto& list = game.Level().buildings();
    for (size_t to = 0; to < list.size(); ++to) {
      // Neutral buildings are targets too, since IsHuman is false for them.
      if (IsHuman(list[to]->Owner())) continue;
      for (size_t from = 0; from < list.size(); ++from)
        if (IsHuman(list[from]->Owner()) && list[from]->RemainWayNum() >= 1) {
          // One way per target in a round. RemainWayNum is read again for the next target, so a
          // building that has just used its last way is passed over.
          DrawWay(game, from, to);
          break;
        }
    }
  }
  ASSERT_TRUE(won) << "level 1 is won";
  EXPECT_FALSE(Wind<game::LevelWind>(game).IsOpen());

  ClickButton(game, Wind<game::WinWind>(game), "Content/BtnNext");
  // The reference is used to the end of the test, across the window's closing and reopening, so it
  // relies on the same window object being shown again.
  auto& start = Wind<game::StartWind>(game);
  ASSERT_TRUE(start.IsOpen());
  EXPECT_FALSE(Wind<game::WinWind>(game).IsOpen());
  EXPECT_EQ(game.Game().SaveSvc->Coin(), 50);
  EXPECT_EQ(start.txtCoin->GetText(), "50");
  EXPECT_EQ(start.txtLevel->GetText(), "Level 2");
  // Lets the old level go and the new one settle before the layout is read.
  game.Frames(2);
  EXPECT_EQ(Layout(game), level2);

  ClickButton(game, start, "Content/BtnStart");
  ASSERT_TRUE(Wind<game::LevelWind>(game).IsOpen());
  game.Frames(5);
  // Level 2 is lost by force, because the test needs the fail window and not a played-out defeat.
  HandEverythingTo(game, false);
  game.Frames(1);
  ASSERT_TRUE(Wind<game::FailWind>(game).IsOpen());
  ClickButton(game, Wind<game::FailWind>(game), "Content/BtnTryAgain");
  EXPECT_TRUE(start.IsOpen());
  EXPECT_EQ(start.txtLevel->GetText(), "Level 2");
  // The 50 coins from level 1 remain: a loss neither pays nor costs.
  EXPECT_EQ(start.txtCoin->GetText(), "50");
  game.Frames(2);
  EXPECT_EQ(Layout(game), level2);
}

// Every window on a phone held either way and on a wide screen (with a notch and a home bar where a
// phone has them): each widget of its content lies on the screen's safe area and each button it shows,
// the coach's card too, is at least 44 points both ways (a fingertip); the match's top bar covers no
// building of level 1.
TEST(GameWindows, EveryWindowFitsTheSafeAreaWithFingerSizedButtonsInBothOrientations) {
  struct Screen {
    const char* name;
    int width, height;
    engine::ScreenRect safe;
  };
  const Screen screens[] = {
      {"phone 412 x 915, notch and home bar", 412, 915, {0, 34, 412, 915 - 34 - 48}},
      {"phone turned 915 x 412, notch and home bar", 915, 412, {48, 21, 915 - 96, 412 - 21}},
      {"phone turned 915 x 412", 915, 412, {0, 0, 915, 412}},
      {"screen 1280 x 720", 1280, 720, {0, 0, 1280, 720}},
      {"window 960 x 540", 960, 540, {0, 0, 960, 540}},
      {"phone 1080 x 1920", 1080, 1920, {0, 0, 1080, 1920}},
  };
  constexpr float kFinger = 44, kSlack = 0.5f;
  for (const Screen& screen : screens) {
    HeadlessGame game({.width = screen.width, .height = screen.height});
    game.Platform().SetSafeArea(screen.safe);
    ASSERT_TRUE(game.Boot());
    const auto check = [&](game::WindowBase& wind, const std::string& state) {
      game.Frames(60);  // past the opening animation
      const std::string where = std::string(screen.name) + ", " + state;
      ASSERT_TRUE(wind.IsOpen()) << where;
      std::vector<engine::Graphic*> graphics;
      wind.ContentTF->GetSceneObject().GetComponentsInChildren(graphics);
      ASSERT_FALSE(graphics.empty()) << where;
      for (engine::Graphic* g : graphics) {
        if (!g->GetSceneObject().ActiveInHierarchy()) continue;
        engine::Vec3 c[4];
        engine::RectOf(g->GetSceneObject())->GetWorldCorners(c);
        const engine::ScreenRect& s = screen.safe;
        EXPECT_TRUE(c[0].x >= s.x - kSlack && c[0].y >= s.y - kSlack && c[2].x <= s.x + s.width + kSlack &&
                    c[2].y <= s.y + s.height + kSlack)
            << where << ": " << g->GetSceneObject().Name() << " spans " << c[0].x << ", " << c[0].y << " to "
            << c[2].x << ", " << c[2].y;
      }
      std::vector<engine::Button*> buttons;
      wind.GetSceneObject().GetComponentsInChildren(buttons);
      Wind<game::DynamicWind>(game).GetSceneObject().GetComponentsInChildren(buttons);  // the coach's card
      int shown = 0;
      for (engine::Button* b : buttons) {
        if (!b->GetSceneObject().ActiveInHierarchy()) continue;
        ++shown;
        engine::Vec3 c[4];
        engine::RectOf(b->GetSceneObject())->GetWorldCorners(c);
        EXPECT_GE(c[2].x - c[0].x, kFinger - kSlack) << where << ": " << b->GetSceneObject().Name() << " width";
        EXPECT_GE(c[2].y - c[0].y, kFinger - kSlack) << where << ": " << b->GetSceneObject().Name() << " height";
      }
      EXPECT_GT(shown, 0) << where;
    };
    check(Wind<game::StartWind>(game), "start");
    Wind<game::StartWind>(game).ClickBtnSetup();
    check(Wind<game::SetupWind>(game), "settings");
    Wind<game::SetupWind>(game).ClickBtnClose();
    game.Frames(60);
    Wind<game::StartWind>(game).ClickBtnStart();
    check(Wind<game::LevelWind>(game), "level 1 with the coach");
    // The top bar stands beside the field, over none of its buildings (the hint may cross the field):
    // clear of each building's way point by about a building's half size.
    const float half = 0.06f * static_cast<float>(std::min(screen.width, screen.height));
    std::vector<engine::Graphic*> bar;
    Wind<game::LevelWind>(game).ContentTF->GetSceneObject().GetComponentsInChildren(bar);
    for (const auto& b : game.Level().buildings()) {
      const engine::Vec2 at = ScreenOf(game, b->WayPos());
      for (engine::Graphic* g : bar) {
        const engine::Transform* parent = g->GetTransform().Parent();
        if (!g->GetSceneObject().ActiveInHierarchy() || g->GetSceneObject().Name() == "Hint" ||
            (parent && parent->GetSceneObject().Name() == "Hint"))
          continue;
        engine::Vec3 c[4];
        engine::RectOf(g->GetSceneObject())->GetWorldCorners(c);
        EXPECT_FALSE(at.x >= c[0].x - half && at.x <= c[2].x + half && at.y >= c[0].y - half && at.y <= c[2].y + half)
            << screen.name << ": " << g->GetSceneObject().Name() << " covers a building at " << at.x << ", " << at.y;
      }
    }
    HandEverythingTo(game, true);
    check(Wind<game::WinWind>(game), "won");
    Wind<game::WinWind>(game).ClickBtnNext();
    game.Frames(60);
    Wind<game::StartWind>(game).ClickBtnStart();
    game.Frames(5);
    HandEverythingTo(game, false);
    check(Wind<game::FailWind>(game), "lost");
  }
}

}  // namespace
