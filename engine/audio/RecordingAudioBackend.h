#pragma once
#include <map>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// What happened to a voice, in call order.
struct AudioEvent {
  enum class Kind { Play, Stop, Mute, Unmute, Volume };
  Kind kind = Kind::Play;
  VoiceId voice = 0;
  std::string clip;        // clip name
  std::string objectName;  // the player's scene object
  Ref<SceneObject> object;
  Vec3 position{0, 0, 0};  // where the voice started
  bool muted = false;      // state of the voice after the event
  bool loop = false;
  float volume = 1;
  double time = 0;         // game seconds
};

// A voice as the recording knows it now.
struct RecordedVoice {
  VoiceId id = 0;
  std::shared_ptr<const AudioClip> clip;
  std::string objectName;
  Ref<SceneObject> object;
  Vec3 position{0, 0, 0};
  bool muted = false;
  bool loop = false;
  float volume = 1;
  double start = 0;
  double stoppedAt = -1;  // game seconds of Stop; -1 while not stopped
};

// The headless backend: nothing sounds, everything is written down for tests and tools. A voice
// plays from its start for its clip's length (for ever when looping) unless stopped.
class RecordingAudioBackend : public AudioBackend {
 public:
  VoiceId Play(const PlayRequest& request, double now) override;
  void Stop(VoiceId voice, double now) override;
  void SetMute(VoiceId voice, bool mute, double now) override;
  void SetVolume(VoiceId voice, float volume, double now) override;
  bool IsPlaying(VoiceId voice, double now) const override;

  const std::vector<AudioEvent>& Events() const { return events; }
  // The Play events only, in order.
  std::vector<AudioEvent> Plays() const;
  // Null for an unknown voice.
  const RecordedVoice* Voice(VoiceId voice) const;
  // Voices sounding at game time now, in start order.
  std::vector<const RecordedVoice*> PlayingVoices(double now) const;
  // Forgets events and voices that have ended (voices still playing are kept).
  void Clear(double now);

 private:
  void Record(AudioEvent::Kind kind, const RecordedVoice& voice, double now);

  std::map<VoiceId, RecordedVoice> voices;
  std::vector<AudioEvent> events;
  VoiceId nextVoice = 1;
};

}  // namespace engine
