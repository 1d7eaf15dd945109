/*
 * Drives the audio service of a booted headless game and reads the results from recording audio
 * and haptic backends, so nothing has to be heard or felt. The fixture boots, waits for the first
 * music and clears the recordings, which lets its tests count only what they caused. They cover
 * quiet times per kind of sound, the sound, music and shake switches, the single interface and
 * music players, and missing clips. The music test that interferes with decoding boots its own
 * games, because the fixture has already waited that stage out.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioSource.h"
#include "engine/audio/HapticBackend.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "apps/harness/HeadlessGame.h"
#include "game/shell/AudioSvc.h"

namespace {

using harness::HeadlessGame;

// The booted game's audio service with its recordings, and a scene object to play positional sounds at.
class AudioSvcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Boot());
    audio = game.Game().AudioSvc.Get();
    ASSERT_NE(audio, nullptr);
    place = game.Scene().CreateObject("Place");
    other = game.Scene().CreateObject("Other");
    // The boot music is decoded over several frames. Waiting before the Clear below keeps its
    // start out of the recordings; otherwise it could turn up later in a test's counts.
    ASSERT_TRUE(game.WaitForMusic());
    Recording().Clear(Now());
    Haptics().Clear();
  }

  engine::RecordingAudioBackend& Recording() {
    return *game.Scene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>();
  }
  engine::RecordingHapticBackend& Haptics() {
    return *game.Scene().GetSystem<engine::HapticSystem>()->BackendAs<engine::RecordingHapticBackend>();
  }
  double Now() { return game.Scene().GetTime().time; }
  // Plays of a clip on a named object since the last Clear.
  int Plays(const std::string& clip, const std::string& object) {
    // Adds the comparison as 0 or 1, so clip and object must both match for a play to count.
    int n = 0;
    for (const auto& e : Recording().Plays()) n += e.clip == clip && e.objectName == object;
    return n;
  }
  // Tells whether the service accepted the request by comparing the recorded count before and
  // after. The clip is fixed, so only the kind and interval vary between calls, and plays are
  // matched by object name, which is why the two objects are named differently.
  bool PlayAt(engine::SceneObject& at, const std::string& type, float interval) {
    const int before = Plays("HouseStageUp", at.Name());
    audio->PlayAudioByAuSource(at.GetTransform(), "HouseStageUp", type, interval);
    return Plays("HouseStageUp", at.Name()) > before;
  }

  HeadlessGame game;
  game::AudioSvc* audio = nullptr;
  engine::SceneObject* place = nullptr;
  engine::SceneObject* other = nullptr;
};

TEST_F(AudioSvcTest, AQuietTimeRefusesForItsFrameTimeThenPlaysAndStartsAnew) {
  ASSERT_TRUE(PlayAt(*place, "Kind", 2));
  EXPECT_FLOAT_EQ(audio->IntervalDict().at("Kind"), 2);
  game.Frames(114);  // 1.9 s
  // Refused requests must not renew the quiet time. About 0.1 s is left here; had either refusal
  // set it back to 2, the 7 frames below would not bring it to 0.
  EXPECT_FALSE(PlayAt(*place, "Kind", 2));
  EXPECT_FALSE(PlayAt(*other, "Kind", 2)) << "the quiet time is per kind, not per object";
  EXPECT_GT(audio->IntervalDict().at("Kind"), 0);
  // 114 + 7 = 121 frames, about 2.02 s at 60 frames a second.
  game.Frames(7);  // past 2 s
  EXPECT_FLOAT_EQ(audio->IntervalDict().at("Kind"), 0) << "aged down to 0, never below";
  EXPECT_TRUE(PlayAt(*place, "Kind", 2));
  EXPECT_FLOAT_EQ(audio->IntervalDict().at("Kind"), 2);
  EXPECT_FALSE(PlayAt(*place, "Kind", 2));
}

TEST_F(AudioSvcTest, IntervalZeroPlaysTwiceInAFrameOnOnePlayerAndKindsAreIndependent) {
  EXPECT_TRUE(PlayAt(*place, "Zero", 0));
  // Both requests count as plays in the recording, yet they share one audio source, so only one
  // voice is left sounding.
  EXPECT_TRUE(PlayAt(*place, "Zero", 0));
  std::vector<engine::AudioSource*> players;
  place->GetComponents(players);
  EXPECT_EQ(players.size(), 1u);
  auto* player = place->GetComponent<engine::AudioSource>();
  EXPECT_FALSE(player->PlayOnAwake());
  int sounding = 0;
  for (const auto* v : Recording().PlayingVoices(Now())) sounding += v->objectName == "Place";
  EXPECT_EQ(sounding, 1) << "the second play restarts the same player";

  ASSERT_TRUE(PlayAt(*place, "Long", 5));
  // Only the quiet time is separate for each kind; the sound still goes through the one source on
  // this object.
  EXPECT_TRUE(PlayAt(*place, "Short", 0)) << "another kind is not held by a quiet one";
  EXPECT_FALSE(PlayAt(*place, "Long", 5));
}

TEST_F(AudioSvcTest, SoundSwitchOffNeitherPlaysNorRecordsTheKindAndLeavesScenePlayersAudible) {
  // Gives this object a source and a running voice before the switch goes off; the other object
  // deliberately has none yet.
  ASSERT_TRUE(PlayAt(*place, "Before", 0));
  const engine::VoiceId voice = place->GetComponent<engine::AudioSource>()->Voice();
  audio->SetAudio(false);
  EXPECT_FALSE(audio->IsOpenAudio());
  EXPECT_TRUE(audio->UiAudio->Mute());
  EXPECT_FALSE(PlayAt(*place, "Off", 0));
  EXPECT_FALSE(PlayAt(*other, "Off", 0));
  // The refusal comes before anything is stored: no quiet time is entered for the kind, and no
  // source is added to the object that lacked one.
  EXPECT_EQ(audio->IntervalDict().count("Off"), 0u);
  EXPECT_EQ(other->GetComponent<engine::AudioSource>(), nullptr);
  audio->PlayUiAudio("ButtonClick");
  EXPECT_EQ(Plays("ButtonClick", audio->UiAudio->GetSceneObject().Name()), 0);
  // The sound already playing on a scene object goes on, unmuted.
  EXPECT_FALSE(place->GetComponent<engine::AudioSource>()->Mute());
  // Looks at the backend's voice as well as the component, since the mute flag on the source alone
  // would not show what is really sounding.
  const auto* v = Recording().Voice(voice);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->muted);
  EXPECT_TRUE(Recording().IsPlaying(voice, Now()));

  audio->SetAudio(true);
  EXPECT_FALSE(audio->UiAudio->Mute());
  audio->PlayUiAudio("ButtonClick");
  // Exactly one play, so the click requested while sound was off was dropped and not kept for
  // later.
  EXPECT_EQ(Plays("ButtonClick", audio->UiAudio->GetSceneObject().Name()), 1);
}

TEST_F(AudioSvcTest, ANewInterfaceSoundCutsOffTheOneBefore) {
  audio->PlayUiAudio("ButtonClick");
  // The voice must be read now, because the second sound takes over the same source.
  const engine::VoiceId first = audio->UiAudio->Voice();
  audio->PlayUiAudio("CloseWindow");
  const std::string ui = audio->UiAudio->GetSceneObject().Name();
  EXPECT_EQ(Plays("ButtonClick", ui), 1);
  EXPECT_EQ(Plays("CloseWindow", ui), 1);
  EXPECT_FALSE(Recording().IsPlaying(first, Now()));
  int sounding = 0;
  for (const auto* v : Recording().PlayingVoices(Now())) sounding += v->objectName == ui;
  EXPECT_EQ(sounding, 1);
}

TEST_F(AudioSvcTest, MusicIsNotRestartedForItsOwnNameSwitchesForAnotherAndRestartsAfterOffOn) {
  engine::AudioSource& bg = *audio->BgAudio;
  ASSERT_TRUE(bg.Clip());
  EXPECT_EQ(bg.Clip()->Name(), "GameplayMusic");  // started at boot
  ASSERT_TRUE(bg.IsPlaying());
  const engine::VoiceId first = bg.Voice();
  const std::string bgName = bg.GetSceneObject().Name();

  audio->PlayBgAudio("GameplayMusic");
  // Zero, because the start at boot was cleared in SetUp; together with the unchanged voice this
  // shows the running music was left alone.
  EXPECT_EQ(Plays("GameplayMusic", bgName), 0);
  EXPECT_EQ(bg.Voice(), first);

  audio->SetMusic(false);
  EXPECT_TRUE(bg.Mute());
  EXPECT_TRUE(bg.IsPlaying()) << "muted music keeps running";
  // A request made while music is off is dropped, not remembered: switching music back on below
  // restarts the old clip.
  audio->PlayBgAudio("HouseMaxLevel");
  EXPECT_EQ(bg.Clip()->Name(), "GameplayMusic") << "with music off nothing is loaded";
  // Lets half a second pass, so that a restart can be told from the first run by its start time.
  game.Frames(30);
  audio->SetMusic(true);
  EXPECT_FALSE(bg.Mute());
  ASSERT_EQ(Plays("GameplayMusic", bgName), 1);
  const auto* restarted = Recording().Voice(bg.Voice());
  ASSERT_NE(restarted, nullptr);
  // No frame runs between the switch and this check, so the new voice must start at exactly the
  // current time.
  EXPECT_DOUBLE_EQ(restarted->start, Now()) << "from its beginning";
  EXPECT_FALSE(restarted->muted);

  audio->PlayBgAudio("HouseMaxLevel");
  // This clip has not been loaded before and is decoded over frames, so the source can only be
  // checked after the wait.
  ASSERT_TRUE(game.WaitForMusic());
  EXPECT_EQ(bg.Clip()->Name(), "HouseMaxLevel");
  EXPECT_EQ(Plays("HouseMaxLevel", bgName), 1);
}

// Music decoded over frames behaves as if it had started when asked: switched off meanwhile it plays
// muted, asked for again meanwhile it is not restarted, and another music asked for meanwhile wins.
TEST(AudioSvcMusic, MusicOnItsWayFollowsTheSwitchAndTheLastAsked) {
  // One way of interfering while the boot music is still being decoded, with the clip and mute
  // state expected once it arrives.
  struct Case {
    const char* name;
    std::function<void(game::AudioSvc&)> meanwhile;
    const char* plays;
    bool muted;
  };
  const Case cases[] = {
      {"left alone", [](game::AudioSvc&) {}, "GameplayMusic", false},
      {"switched off", [](game::AudioSvc& a) { a.SetMusic(false); }, "GameplayMusic", true},
      {"switched off and on", [](game::AudioSvc& a) { a.SetMusic(false); a.SetMusic(true); }, "GameplayMusic", false},
      {"asked again", [](game::AudioSvc& a) { a.PlayBgAudio("GameplayMusic"); }, "GameplayMusic", false},
      {"another asked", [](game::AudioSvc& a) { a.PlayBgAudio("OpenVictoryWindow"); }, "OpenVictoryWindow", false},
  };
  // Each case needs a fresh game, because the boot music is on its way only once per boot.
  for (const Case& c : cases) {
    HeadlessGame game;
    ASSERT_TRUE(game.Boot());
    game::AudioSvc& audio = *game.Game().AudioSvc;
    // Without music still pending, the interference would come too late and the case would prove
    // nothing.
    ASSERT_TRUE(audio.IsMusicComing()) << c.name;
    game.Frames(2);
    c.meanwhile(audio);
    ASSERT_TRUE(game.WaitForMusic()) << c.name;
    engine::AudioSource& bg = *audio.BgAudio;
    ASSERT_TRUE(bg.Clip()) << c.name;
    EXPECT_EQ(bg.Clip()->Name(), c.plays) << c.name;
    EXPECT_TRUE(bg.IsPlaying()) << c.name;
    EXPECT_EQ(bg.Mute(), c.muted) << c.name;
    auto& recording = *game.Scene().GetSystem<engine::AudioSystem>()->BackendAs<engine::RecordingAudioBackend>();
    int plays = 0;
    // Counts every clip on the music object, not just the expected one. In the "another asked"
    // case, a brief start of the first music would make this 2.
    for (const auto& e : recording.Plays()) plays += e.objectName == bg.GetSceneObject().Name();
    EXPECT_EQ(plays, 1) << c.name << ": one start, once decoded";
    const auto* voice = recording.Voice(bg.Voice());
    ASSERT_NE(voice, nullptr) << c.name;
    EXPECT_EQ(voice->muted, c.muted) << c.name;
  }
}

TEST_F(AudioSvcTest, FourPulsesMapToTheirStrengthsAndNoneReachesTheDeviceWithTheSwitchOff) {
  audio->SetShake(false);
  audio->ShakeLow();
  audio->ShakeMedium();
  audio->ShakeHigh();
  audio->Vrbrate();
  // The requests are also not saved up: after the switch goes on, only the four new pulses are
  // counted.
  EXPECT_TRUE(Haptics().Pulses().empty());

  audio->SetShake(true);
  audio->ShakeLow();
  audio->ShakeMedium();
  audio->ShakeHigh();
  audio->Vrbrate();
  const auto& p = Haptics().Pulses();
  ASSERT_EQ(p.size(), 4u);
  // The entries follow the order of the calls above, so the index ties each strength to its
  // method.
  EXPECT_EQ(p[0].kind, engine::HapticKind::UltraLight);
  EXPECT_EQ(p[1].kind, engine::HapticKind::Medium);
  EXPECT_EQ(p[2].kind, engine::HapticKind::Heavy);
  EXPECT_EQ(p[3].kind, engine::HapticKind::Default);
}

TEST_F(AudioSvcTest, AMissingClipPlaysNothingAndIsReportedOncePerPathTheEmptyNameNever) {
  // Must exist before the first request, since a path is reported only the first time it is
  // missed.
  engine::LogCapture log;
  audio->PlayUiAudio("NoSuchSound");
  audio->PlayUiAudio("NoSuchSound");
  // The positional route shares the report with the interface route: four requests for this name,
  // over two frames and both routes, give one message.
  audio->PlayAudioByAuSource(place->GetTransform(), "NoSuchSound", "Missing", 0);
  game.Frames(1);
  audio->PlayUiAudio("NoSuchSound");
  audio->PlayUiAudio("");  // the coin flight's sound
  audio->PlayAudioByAuSource(place->GetTransform(), "", "Empty", 0);
  // A second missing name shows that the limit applies to each path and does not silence every
  // report after the first.
  audio->PlayUiAudio("AlsoMissing");

  EXPECT_TRUE(Recording().Plays().empty());
  EXPECT_FALSE(audio->UiAudio->IsPlaying());
  int noSuch = 0, also = 0;
  for (const auto& line : log.Lines()) {
    noSuch += line.find("ResAudios/NoSuchSound") != std::string::npos;
    also += line.find("ResAudios/AlsoMissing") != std::string::npos;
  }
  EXPECT_EQ(noSuch, 1);
  EXPECT_EQ(also, 1);
  // The two counted messages are the whole log, 1 + 1 = 2, which leaves no room for one about the
  // empty name.
  EXPECT_EQ(log.Lines().size(), 2u) << "the empty name logs nothing";
}

}  // namespace
