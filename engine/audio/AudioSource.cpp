/*
 * Plays one clip for a scene object by holding the id of at most one voice in the scene's
 * AudioSystem. Play copies the current settings into a request and keeps the id it gets back; the
 * setters and Stop use that id to reach the running voice. The id stays set after a clip ends by
 * itself, so IsPlaying asks the system.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void AudioSource::Reflect(FieldList<AudioSource>& f) {
  f.Add("clip", &AudioSource::clip)
      .Add("mute", &AudioSource::mute)
      .Add("loop", &AudioSource::loop)
      .Add("volume", &AudioSource::volume)
      .Add("playOnAwake", &AudioSource::playOnAwake);
}

// Used by Play, where a missing system deserves an error, logged once per component. The other
// methods look the system up silently.
AudioSystem* AudioSource::System() const {
  auto* system = GetScene().GetSystem<AudioSystem>();
  if (!system && !reportedNoSystem) {
    reportedNoSystem = true;
    Log::Error("AudioSource on \"" + GetSceneObject().Name() + "\": the scene has no AudioSystem; it stays silent");
  }
  return system;
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> value) {
  // Compares the objects, not their names.
  if (value == clip) return;
  Stop();
  clip = std::move(value);
}

void AudioSource::SetMute(bool value) {
  mute = value;
  if (voice)
    if (auto* system = GetScene().GetSystem<AudioSystem>()) system->SetMute(voice, mute);
}

void AudioSource::SetVolume(float value) {
  volume = std::clamp(value, 0.0f, 1.0f);
  if (voice)
    if (auto* system = GetScene().GetSystem<AudioSystem>()) system->SetVolume(voice, volume);
}

void AudioSource::Play() {
  // Comes before the checks, so a Play that cannot start anything still ends the old voice.
  Stop();
  if (!clip || !IsActiveAndEnabled()) return;
  AudioSystem* system = System();
  if (!system) return;
  PlayRequest request;
  request.clip = clip;
  request.loop = loop;
  request.mute = mute;
  // Clamped again because Reflect also exposes the field itself, apart from SetVolume.
  request.volume = std::clamp(volume, 0.0f, 1.0f);
  request.object = &GetSceneObject();
  request.objectName = GetSceneObject().Name();
  request.position = GetTransform().Position();
  voice = system->Play(request);
}

void AudioSource::Stop() {
  if (!voice) return;
  if (auto* system = GetScene().GetSystem<AudioSystem>()) system->Stop(voice);
  voice = 0;
}

bool AudioSource::IsPlaying() const {
  if (!voice) return false;
  auto* system = GetScene().GetSystem<AudioSystem>();
  return system && system->IsPlaying(voice);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void RegisterAudioComponents(ComponentRegistry& registry) { registry.Register<AudioSource>("AudioSource"); }

}  // namespace engine
