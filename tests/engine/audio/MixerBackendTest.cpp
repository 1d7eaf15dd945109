#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

// The SDL2_mixer backend on SDL's "dummy" audio driver: a real mixer with a device that makes no
// sound, so these run on machines without a sound card.

namespace {

std::shared_ptr<const engine::AudioClip> Clip(const std::string& name, double seconds, int rate = 22050) {
  std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i % 50) * 200 - 5000);
  return std::make_shared<const engine::AudioClip>(name, rate, 1, std::move(s));
}

engine::PlayRequest Request(std::shared_ptr<const engine::AudioClip> clip, bool loop = false) {
  engine::PlayRequest r;
  r.clip = std::move(clip);
  r.loop = loop;
  return r;
}

TEST(MixerBackend, PlaysStopsAndMutesOnTheDummyDevice) {
  engine::MixerAudioBackend mixer({.bufferFrames = 512, .channels = 8, .driver = "dummy"});
  ASSERT_TRUE(mixer.IsOpen());
  EXPECT_EQ(mixer.ChannelCount(), 8);
  const auto clip = Clip("Long", 5);

  const engine::VoiceId a = mixer.Play(Request(clip), 0);
  ASSERT_NE(a, 0u);
  EXPECT_TRUE(mixer.IsPlaying(a, 0));
  mixer.SetMute(a, true, 0);
  EXPECT_TRUE(mixer.IsPlaying(a, 0));  // muted voices keep running
  mixer.SetVolume(a, 0.3f, 0);
  mixer.Stop(a, 0);
  EXPECT_FALSE(mixer.IsPlaying(a, 0));
  mixer.Stop(a, 0);  // stopping twice is harmless

  // A stereo 44.1 kHz clip converts as well; an empty clip or no clip gives no voice.
  auto stereo = std::make_shared<const engine::AudioClip>("Stereo", 44100, 2, std::vector<int16_t>(44100 * 2, 1000));
  EXPECT_NE(mixer.Play(Request(stereo), 0), 0u);
  EXPECT_EQ(mixer.Play(Request(std::make_shared<const engine::AudioClip>("Empty", 22050, 1, std::vector<int16_t>{})), 0), 0u);
  EXPECT_EQ(mixer.Play(Request(nullptr), 0), 0u);
}

TEST(MixerBackend, PlaysTheGeneratedMusicInALoop) {
  engine::ComponentRegistry registry;
  engine::ResourceStore store(engine::ResourceStore::DefaultRoots(), registry);
  engine::RegisterAudioKinds(store);
  auto music = store.Load<engine::AudioClip>("ResAudios/GameplayMusic");
  ASSERT_TRUE(music);
  engine::MixerAudioBackend mixer({.driver = "dummy"});
  ASSERT_TRUE(mixer.IsOpen());
  const engine::VoiceId v = mixer.Play(Request(music, true), 0);
  ASSERT_NE(v, 0u);
  EXPECT_TRUE(mixer.IsPlaying(v, 0));
}

TEST(MixerBackend, WhenEveryChannelIsBusyTheOldestOneShotMakesRoom) {
  engine::MixerAudioBackend mixer({.bufferFrames = 512, .channels = 4, .driver = "dummy"});
  ASSERT_TRUE(mixer.IsOpen());
  const auto clip = Clip("Long", 5);
  const engine::VoiceId music = mixer.Play(Request(clip, true), 0);
  std::vector<engine::VoiceId> shots;
  for (int i = 0; i < 6; ++i) {
    shots.push_back(mixer.Play(Request(clip), 0));
    ASSERT_NE(shots.back(), 0u) << "shot " << i;
  }
  // 4 channels: the loop and the last three shots sound; the first three were cut in turn.
  EXPECT_TRUE(mixer.IsPlaying(music, 0));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(mixer.IsPlaying(shots[i], 0)) << "shot " << i;
  for (int i = 3; i < 6; ++i) EXPECT_TRUE(mixer.IsPlaying(shots[i], 0)) << "shot " << i;
}

TEST(MixerBackend, ADeviceThatCannotOpenLeavesTheGameSilent) {
  engine::MixerAudioBackend mixer({.driver = "no-such-driver"});
  EXPECT_FALSE(mixer.IsOpen());
  const engine::VoiceId v = mixer.Play(Request(Clip("X", 1)), 0);
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(mixer.IsPlaying(v, 0));
  mixer.Stop(v, 0);
  mixer.SetMute(v, true, 0);
}

}  // namespace

namespace {

// What the device was handed, as the mixer's post-mix hook sees it (on the audio thread).
struct MixCapture {
  std::atomic<long> samples{0};
  std::atomic<long> atFullScale{0};
  static void Hook(void* self, Uint8* stream, int len) {
    auto* c = static_cast<MixCapture*>(self);
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    long full = 0;
    for (int i = 0; i < len / 2; ++i) full += s[i] >= 32767 || s[i] <= -32768;
    c->samples += len / 2;
    c->atFullScale += full;
  }
};

// A loud square wave: every sample at +-amplitude.
std::shared_ptr<const engine::AudioClip> Square(const std::string& name, int amplitude, double seconds = 2) {
  const int rate = 44100;
  std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>((i / 40) % 2 ? amplitude : -amplitude);
  return std::make_shared<const engine::AudioClip>(name, rate, 1, std::move(s));
}

TEST(MixerBackend, TwentyLoudVoicesTogetherNeverClipAndKeepTheirBalance) {
  engine::MixerAudioBackend mixer({.bufferFrames = 512, .channels = 32, .driver = "dummy"});
  ASSERT_TRUE(mixer.IsOpen());
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
  if (format != AUDIO_S16SYS) GTEST_SKIP() << "the dummy device is not 16-bit";
  MixCapture capture;
  Mix_SetPostMix(&MixCapture::Hook, &capture);
  const auto loud = Square("Hit", 20000);
  std::vector<engine::VoiceId> voices;
  for (int i = 0; i < 20; ++i) {
    engine::PlayRequest r = Request(loud);
    r.volume = i == 0 ? 0.5f : 1.0f;
    voices.push_back(mixer.Play(r, 0));
    ASSERT_NE(voices.back(), 0u);
  }
  EXPECT_LT(mixer.BusGain(), 1.0f);
  // The voice at half volume stays at half the others' loudness.
  const int half = Mix_Volume(0, -1), full = Mix_Volume(1, -1);
  EXPECT_GT(full, 0);
  EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 1.0 / full + 1e-9);
  const auto until = SDL_GetTicks() + 400;
  while (SDL_GetTicks() < until) SDL_Delay(10);
  Mix_SetPostMix(nullptr, nullptr);
  ASSERT_GT(capture.samples.load(), 0) << "the device mixed nothing";
  EXPECT_EQ(capture.atFullScale.load(), 0) << "of " << capture.samples.load() << " samples";
  // Once the crowd is gone, one voice plays at its own volume again.
  for (size_t i = 1; i < voices.size(); ++i) mixer.Stop(voices[i], 0);
  EXPECT_EQ(mixer.BusGain(), 1.0f);
}

}  // namespace
