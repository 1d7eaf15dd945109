/*
 * Checks an audio source component against a backend that records events instead of making sound.
 * The component sends its calls through the scene's AudioSystem to the backend, and the tests read
 * back plays, stops and mutes together with voice ids. Time passes only when a test runs frames,
 * so the end of a clip is exact and needs no waiting. The last test leaves the system out to see
 * the component stay silent.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace {

using engine::AudioEvent;
using Kind = engine::AudioEvent::Kind;

// Builds a mono clip of constant samples: 0.5 seconds at rate 1000 is 500 samples. Only the name
// and length matter to these tests, so the low rate just keeps the data small.
std::shared_ptr<const engine::AudioClip> MakeClip(const std::string& name, double seconds, int rate = 1000) {
  return std::make_shared<const engine::AudioClip>(name, rate, 1,
                                                   std::vector<int16_t>(static_cast<size_t>(seconds * rate), 100));
}

// The scene owns the system, which owns the backend; rec is a plain pointer into it and stays good
// as long as the scene does.
class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    auto& system = scene.AddSystem<engine::AudioSystem>(scene, std::make_unique<engine::RecordingAudioBackend>());
    rec = system.BackendAs<engine::RecordingAudioBackend>();
  }
  // Advances the scene clock by n * dt seconds; a voice runs out by this clock.
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.RunFrame(dt);
  }
  // Reduces the events to their kinds, in order, so a test can compare a whole sequence at once.
  std::vector<Kind> Kinds() const {
    std::vector<Kind> out;
    for (const auto& e : rec->Events()) out.push_back(e.kind);
    return out;
  }

  engine::Scene scene;
  engine::RecordingAudioBackend* rec = nullptr;
};

TEST_F(AudioSourceTest, PlayRecordsWhatWhereAndHowAndEndsWithTheClip) {
  auto* obj = scene.CreateObject("Tower");
  obj->GetTransform().SetPosition({3, 0, -2});
  auto* src = obj->AddComponent<engine::AudioSource>();
  src->SetClip(MakeClip("HouseStageUp", 0.5));
  src->SetVolume(0.8f);
  src->Play();

  ASSERT_EQ(rec->Plays().size(), 1u);
  // Kept as a copy, so the checks describe the moment of playing.
  const AudioEvent e = rec->Plays()[0];
  EXPECT_EQ(e.clip, "HouseStageUp");
  EXPECT_EQ(e.objectName, "Tower");
  EXPECT_EQ(e.object, obj);
  EXPECT_EQ(e.position, engine::Vec3(3, 0, -2));
  EXPECT_FALSE(e.muted);
  EXPECT_FALSE(e.loop);
  EXPECT_FLOAT_EQ(e.volume, 0.8f);
  EXPECT_TRUE(src->IsPlaying());
  // The checks sit at 0.4 and 0.6 seconds, clear of the clip's end at 0.5, because summed float
  // steps of 0.1 need not hit 0.5 exactly.
  Frames(4);  // 0.4 s
  EXPECT_TRUE(src->IsPlaying());
  Frames(2);  // 0.6 s, past the clip's end
  EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, PlayWhilePlayingRestartsAndLoopPlaysOn) {
  auto* src = scene.CreateObject("Ui")->AddComponent<engine::AudioSource>();
  src->SetClip(MakeClip("ButtonClick", 0.5));
  src->Play();
  const engine::VoiceId first = src->Voice();
  Frames(3);
  src->Play();
  EXPECT_NE(src->Voice(), first);
  // A restart is a stop of the old voice followed by a play with a new id, not a rewind of the
  // same voice.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop, Kind::Play}));
  EXPECT_EQ(rec->Events()[1].voice, first);
  EXPECT_FALSE(rec->IsPlaying(first, scene.GetTime().time));
  // 0.7 seconds have passed since the first Play, longer than the clip, so only a fresh voice can
  // still be running.
  Frames(4);  // 0.4 s after the restart: the new voice runs its full length again
  EXPECT_TRUE(src->IsPlaying());

  src->SetLoop(true);
  src->Play();
  EXPECT_TRUE(rec->Plays().back().loop);
  // Ten seconds, twenty times the clip's length.
  Frames(100);
  EXPECT_TRUE(src->IsPlaying());
  src->Stop();
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(rec->Events().back().kind, Kind::Stop);
}

TEST_F(AudioSourceTest, MuteSilencesTheRunningVoiceWithoutStoppingIt) {
  auto* src = scene.CreateObject("Bg")->AddComponent<engine::AudioSource>();
  src->SetClip(MakeClip("GameplayMusic", 30));
  src->SetLoop(true);
  src->Play();
  const engine::VoiceId voice = src->Voice();
  src->SetMute(true);
  EXPECT_TRUE(src->IsPlaying());
  // The voice id is unchanged, so the music goes on from where it is after unmuting instead of
  // starting over.
  EXPECT_EQ(src->Voice(), voice);
  ASSERT_TRUE(rec->Voice(voice));
  EXPECT_TRUE(rec->Voice(voice)->muted);
  EXPECT_EQ(rec->Events().back().kind, Kind::Mute);

  src->SetMute(false);
  EXPECT_FALSE(rec->Voice(voice)->muted);
  EXPECT_EQ(rec->Events().back().kind, Kind::Unmute);

  // A muted player starts its next voice muted.
  src->SetMute(true);
  // Playing again replaces the voice, and the new one must take the mute from the component, since
  // no separate Mute call follows.
  src->Play();
  EXPECT_TRUE(rec->Plays().back().muted);
  EXPECT_TRUE(rec->Voice(src->Voice())->muted);
}

TEST_F(AudioSourceTest, PlayOnAwakeFollowsEnableAndRunTimeAdditionsStaySilent) {
  auto clip = MakeClip("Ambience", 10);
  // Added at run time the way a service does it: no clip yet, play-on-awake turned off.
  auto* obj = scene.CreateObject("Building");
  auto* added = obj->AddComponent<engine::AudioSource>();
  // Turned off before the clip is set, so at no moment does the source have both a clip and
  // play-on-awake.
  added->SetPlayOnAwake(false);
  added->SetClip(clip);
  EXPECT_TRUE(rec->Events().empty());
  // Going inactive and active again is what starts a play-on-awake source, so silence here shows
  // the flag is respected.
  obj->SetActive(false);
  obj->SetActive(true);
  EXPECT_TRUE(rec->Events().empty());

  // With play-on-awake the clip starts each time the player becomes active and stops when it is not.
  engine::ComponentRegistry registry;
  engine::RegisterAudioComponents(registry);
  // Uses the default resource folders, so ResAudios/GameplayMusic must exist there: the clip is
  // loaded while the template is parsed, and a missing one would make the parse fail.
  engine::ResourceStore store(engine::ResourceStore::DefaultRoots(), registry);
  engine::RegisterAudioKinds(store);
  auto tmpl = engine::ParseTemplate(engine::Json::parse(R"({"name":"Music","components":[
      {"type":"AudioSource","clip":"ResAudios/GameplayMusic","loop":true,"volume":0.5,"playOnAwake":true}]})"),
                                      "mem", store);
  ASSERT_TRUE(tmpl);
  auto* music = tmpl->Instantiate(scene);
  auto* src = music->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(src);
  // Exactly one play, already with the volume and loop from the JSON: the fields were filled
  // before the source was enabled. The source added earlier contributed nothing.
  ASSERT_EQ(rec->Plays().size(), 1u);
  EXPECT_EQ(rec->Plays()[0].clip, "GameplayMusic");
  EXPECT_TRUE(rec->Plays()[0].loop);
  EXPECT_FLOAT_EQ(rec->Plays()[0].volume, 0.5f);
  EXPECT_TRUE(src->IsPlaying());

  music->SetActive(false);
  EXPECT_FALSE(src->IsPlaying());
  EXPECT_EQ(rec->Events().back().kind, Kind::Stop);
  src->Play();  // an inactive player cannot start
  EXPECT_EQ(rec->Plays().size(), 1u);
  // The second play comes from becoming active, not from the ignored Play call above.
  music->SetActive(true);
  EXPECT_EQ(rec->Plays().size(), 2u);
  EXPECT_TRUE(src->IsPlaying());
}

TEST_F(AudioSourceTest, ChangingClipOrDestroyingStopsTheVoice) {
  auto* obj = scene.CreateObject("Warrior");
  auto* src = obj->AddComponent<engine::AudioSource>();
  auto death = MakeClip("WarriorDeath1", 1);
  src->SetClip(death);
  src->Play();
  src->SetClip(death);  // the same clip again leaves it playing
  EXPECT_TRUE(src->IsPlaying());
  src->SetClip(MakeClip("WarriorDeath2", 1));
  EXPECT_FALSE(src->IsPlaying());
  // Changing the clip stops the old sound but does not start the new one; that needs another Play.
  EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Play, Kind::Stop}));

  src->Play();
  // Saved before the object is destroyed, because src must not be used afterwards.
  const engine::VoiceId voice = src->Voice();
  scene.Destroy(obj);
  // Runs a frame so that the destruction is carried out. At 0.01 seconds the one-second clip
  // cannot have ended by itself, so the Stop must come from the destruction.
  scene.RunFrame(0.01f);
  EXPECT_FALSE(rec->IsPlaying(voice, scene.GetTime().time));
  EXPECT_EQ(rec->Events().back().kind, Kind::Stop);
  EXPECT_EQ(rec->Events().back().voice, voice);

  // Without a clip nothing plays.
  auto* empty = scene.CreateObject("Empty")->AddComponent<engine::AudioSource>();
  const size_t before = rec->Events().size();
  empty->Play();
  EXPECT_EQ(rec->Events().size(), before);
  EXPECT_FALSE(empty->IsPlaying());
}

// Not part of the fixture, whose constructor adds an AudioSystem. Two Play calls give one line
// naming the object, so a scene without sound is noticed but does not fill the log.
TEST(AudioSourceWithoutSystem, StaysSilentAndSaysSoOnce) {
  engine::Scene scene;
  engine::LogCapture log;
  auto* src = scene.CreateObject("Lonely")->AddComponent<engine::AudioSource>();
  src->SetClip(MakeClip("ButtonClick", 0.1));
  src->Play();
  src->Play();
  EXPECT_FALSE(src->IsPlaying());
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Lonely"));
}

}  // namespace
