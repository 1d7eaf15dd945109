#pragma once
#include <memory>

#include "engine/assets/Reflect.h"
#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;

// An audio player on a scene object: one clip, one voice at a time. Its sound goes to the scene's
// AudioSystem. With play-on-awake it starts its clip whenever it becomes active and enabled;
// disabling or destroying it stops the voice. Templates name it "AudioSource" with the fields
// clip (resource path), mute, loop, volume and playOnAwake.
class AudioSource : public Component {
 public:
  static void Reflect(FieldList<AudioSource>& fields);

  const std::shared_ptr<const AudioClip>& Clip() const { return clip; }
  // Changing the clip stops the current voice; setting the same clip again leaves it playing.
  void SetClip(std::shared_ptr<const AudioClip> value);
  bool Mute() const { return mute; }
  // Takes effect on the voice that is playing: it keeps running, silent or audible.
  void SetMute(bool value);
  bool Loop() const { return loop; }
  // Takes effect at the next Play.
  void SetLoop(bool value) { loop = value; }
  float Volume() const { return volume; }
  void SetVolume(float value);
  bool PlayOnAwake() const { return playOnAwake; }
  void SetPlayOnAwake(bool value) { playOnAwake = value; }

  // Starts the clip from its beginning, restarting it when it is playing. Without a clip, while
  // inactive or disabled, or without an audio system in the scene nothing sounds.
  void Play();
  void Stop();
  bool IsPlaying() const;
  // The current voice (0 when none), for tests and tools.
  VoiceId Voice() const { return voice; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  AudioSystem* System() const;

  std::shared_ptr<const AudioClip> clip;
  bool mute = false;
  bool loop = false;
  float volume = 1;
  bool playOnAwake = true;
  VoiceId voice = 0;
  mutable bool reportedNoSystem = false;
};

// Registers AudioSource with the component registry.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
