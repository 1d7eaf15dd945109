/*
 * Checks haptic pulses from the request down to the backend. A HapticSystem in a scene hands each
 * Pulse to its backend. The recording backend stores the kind with the scene's time, so frames run
 * between pulses show up in the record. PulseFor gives a kind its strength and length, and the SDL
 * backend is exercised only on a machine without a haptic device.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HapticBackend.h"
#include "engine/audio/SdlHapticBackend.h"

namespace {

using engine::HapticKind;

TEST(Haptics, RecordingKeepsEveryPulseWithItsTime) {
  engine::Scene scene;
  auto& system = scene.AddSystem<engine::HapticSystem>(std::make_unique<engine::RecordingHapticBackend>(&scene));
  auto* rec = system.BackendAs<engine::RecordingHapticBackend>();
  ASSERT_TRUE(rec);
  // The system is found again by type, and it must be the very object that AddSystem returned.
  ASSERT_EQ(scene.GetSystem<engine::HapticSystem>(), &system);

  system.Pulse(HapticKind::Medium);
  scene.RunFrame(0.5f);
  system.Pulse(HapticKind::Default);
  system.Pulse(HapticKind::UltraLight);
  system.Pulse(HapticKind::Heavy);

  ASSERT_EQ(rec->Pulses().size(), 4u);
  const HapticKind expected[] = {HapticKind::Medium, HapticKind::Default, HapticKind::UltraLight, HapticKind::Heavy};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rec->Pulses()[i].kind, expected[i]);
  // No frame has run before the first pulse, so its time is 0. The single 0.5 s frame puts the
  // other three at 0.5.
  EXPECT_DOUBLE_EQ(rec->Pulses()[0].time, 0.0);
  EXPECT_DOUBLE_EQ(rec->Pulses()[1].time, 0.5);
  rec->Clear();
  EXPECT_TRUE(rec->Pulses().empty());
}

TEST(AudioSetup, HeadlessSceneRecordsSoundAndVibration) {
  engine::Scene scene;
  auto out = engine::InstallHeadlessAudio(scene);
  ASSERT_EQ(&scene.GetSystem<engine::AudioSystem>()->Backend(), &out.audio);
  ASSERT_EQ(&scene.GetSystem<engine::HapticSystem>()->Backend(), &out.haptics);
  auto* src = scene.CreateObject("Ui")->AddComponent<engine::AudioSource>();
  // 100 samples at 1000 Hz make a clip of 0.1 s, shorter than the 0.25 s frame that follows.
  src->SetClip(std::make_shared<const engine::AudioClip>("ButtonClick", 1000, 1, std::vector<int16_t>(100, 1)));
  src->Play();
  scene.RunFrame(0.25f);
  scene.GetSystem<engine::HapticSystem>()->Pulse(HapticKind::Medium);
  ASSERT_EQ(out.audio.Plays().size(), 1u);
  EXPECT_EQ(out.audio.Plays()[0].clip, "ButtonClick");
  ASSERT_EQ(out.haptics.Pulses().size(), 1u);
  EXPECT_DOUBLE_EQ(out.haptics.Pulses()[0].time, 0.25);
}

// Strength must rise at both steps, while length is compared just between the two ends.
TEST(Haptics, PulsesGrowFromUltraLightToHeavy) {
  const auto light = engine::PulseFor(HapticKind::UltraLight);
  const auto medium = engine::PulseFor(HapticKind::Medium);
  const auto heavy = engine::PulseFor(HapticKind::Heavy);
  EXPECT_LT(light.strength, medium.strength);
  EXPECT_LT(medium.strength, heavy.strength);
  EXPECT_LE(heavy.strength, 1.0f);
  EXPECT_LT(light.milliseconds, heavy.milliseconds);
  for (auto kind : {HapticKind::Default, HapticKind::UltraLight, HapticKind::Medium, HapticKind::Heavy}) {
    EXPECT_GT(engine::PulseFor(kind).strength, 0.0f);
    EXPECT_GT(engine::PulseFor(kind).milliseconds, 0);
  }
}

TEST(Haptics, SdlBackendWithoutADeviceDoesNothing) {
  engine::SdlHapticBackend backend;
  if (SDL_NumHaptics() > 0) GTEST_SKIP() << "this machine has a haptic device";
  EXPECT_FALSE(backend.Available());
  for (auto kind : {HapticKind::Default, HapticKind::UltraLight, HapticKind::Medium, HapticKind::Heavy})
    backend.Pulse(kind);
}

}  // namespace
