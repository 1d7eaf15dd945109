#pragma once
#include "engine/audio/HapticBackend.h"
#include "engine/audio/MixerAudioBackend.h"
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

// The recordings a headless scene writes its sound and vibration to.
struct HeadlessAudio {
  RecordingAudioBackend& audio;
  RecordingHapticBackend& haptics;
};

// Gives a headless scene (tests, the command-line tool) an AudioSystem and a HapticSystem that
// record instead of sounding. Call once, before the scene runs game code.
HeadlessAudio InstallHeadlessAudio(Scene& scene);

// Gives the windowed game's scene sound through SDL2_mixer and vibration through SDL2's haptics.
// Either may find no device; the game then runs silent or still, as the log says once.
void InstallDeviceAudio(Scene& scene, MixerAudioParams params = {});

}  // namespace engine
