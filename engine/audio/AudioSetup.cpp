/*
 * Equips a scene with its sound and vibration systems, on recording or device backends.
 */
#include "engine/audio/AudioSetup.h"

#include "engine/audio/SdlHapticBackend.h"

namespace engine {

HeadlessAudio InstallHeadlessAudio(Scene& scene) {
  auto& audio = scene.AddSystem<AudioSystem>(scene, std::make_unique<RecordingAudioBackend>());
  auto& haptics = scene.AddSystem<HapticSystem>(std::make_unique<RecordingHapticBackend>(&scene));
  // Both references point into the systems just added; replacing the haptic backend with
  // SetBackend destroys the recording that haptics refers to.
  return {*audio.BackendAs<RecordingAudioBackend>(), *haptics.BackendAs<RecordingHapticBackend>()};
}

void InstallDeviceAudio(Scene& scene, MixerAudioParams params) {
  scene.AddSystem<AudioSystem>(scene, std::make_unique<MixerAudioBackend>(params));
  scene.AddSystem<HapticSystem>(std::make_unique<SdlHapticBackend>());
}

}  // namespace engine
