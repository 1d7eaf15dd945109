#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

// One sounding of a clip. 0 names no voice.
using VoiceId = uint64_t;

// What an audio player asks for when it starts a voice.
struct PlayRequest {
  std::shared_ptr<const AudioClip> clip;
  bool loop = false;
  bool mute = false;
  float volume = 1;                // 0..1
  Ref<SceneObject> object;         // the player's scene object
  std::string objectName;          // its name when the voice started (the object may be gone later)
  Vec3 position{0, 0, 0};          // its world position when the voice started
};

// Where the sound of audio players goes: a device (SDL2_mixer) or a recording for headless runs.
// Every call passes the scene's game time so that a recording can tell when a clip has ended.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts a voice; 0 when nothing sounds (no clip, or no device).
  virtual VoiceId Play(const PlayRequest& request, double now) = 0;
  // Stopping a voice that has ended or was never started does nothing.
  virtual void Stop(VoiceId voice, double now) = 0;
  // A muted voice keeps running silently.
  virtual void SetMute(VoiceId voice, bool mute, double now) = 0;
  virtual void SetVolume(VoiceId voice, float volume, double now) = 0;
  virtual bool IsPlaying(VoiceId voice, double now) const = 0;
};

// The scene's audio output, found by audio players with Scene::GetSystem<AudioSystem>().
// Install one with scene.AddSystem<AudioSystem>(scene, backend).
class AudioSystem : public SceneSystem {
 public:
  AudioSystem(Scene& scene, std::unique_ptr<AudioBackend> backend);

  VoiceId Play(const PlayRequest& request) { return backend->Play(request, Now()); }
  void Stop(VoiceId voice) { backend->Stop(voice, Now()); }
  void SetMute(VoiceId voice, bool mute) { backend->SetMute(voice, mute, Now()); }
  void SetVolume(VoiceId voice, float volume) { backend->SetVolume(voice, volume, Now()); }
  bool IsPlaying(VoiceId voice) const { return backend->IsPlaying(voice, Now()); }

  AudioBackend& Backend() { return *backend; }
  // The backend as its concrete type (tests read the recording); null when it is another kind.
  template <class T>
  T* BackendAs() {
    return dynamic_cast<T*>(backend.get());
  }

 private:
  double Now() const { return scene.GetTime().time; }

  Scene& scene;
  std::unique_ptr<AudioBackend> backend;
};

}  // namespace engine
