/*
 * Writes down what the game asks of its audio and answers as if it had sounded, going only by the
 * game time passed in. Play creates a voice; later calls find it by id, change it and append an
 * event with a copy of its state. Whether a voice sounds is worked out on demand from its start,
 * clip length and stop time, so nothing has to be updated per frame.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

VoiceId RecordingAudioBackend::Play(const PlayRequest& request, double now) {
  // Without a clip the result is 0 and nothing is recorded; ids start at 1, so 0 never names a
  // voice.
  if (!request.clip) return 0;
  const VoiceId id = nextVoice++;
  RecordedVoice voice;
  voice.id = id;
  voice.clip = request.clip;
  voice.objectName = request.objectName;
  voice.object = request.object;
  voice.position = request.position;
  voice.muted = request.mute;
  voice.loop = request.loop;
  voice.volume = std::clamp(request.volume, 0.0f, 1.0f);
  voice.start = now;
  // Must come before the move below, which may leave the names and clip empty.
  Record(AudioEvent::Kind::Play, voice, now);
  voices[id] = std::move(voice);
  return id;
}

void RecordingAudioBackend::Stop(VoiceId id, double now) {
  auto it = voices.find(id);
  // A voice that has ended gets no Stop event, and a second Stop keeps the first stop time.
  if (it == voices.end() || !IsPlaying(id, now)) return;
  it->second.stoppedAt = now;
  Record(AudioEvent::Kind::Stop, it->second, now);
}

void RecordingAudioBackend::SetMute(VoiceId id, bool mute, double now) {
  auto it = voices.find(id);
  if (it == voices.end() || it->second.muted == mute) return;
  it->second.muted = mute;
  Record(mute ? AudioEvent::Kind::Mute : AudioEvent::Kind::Unmute, it->second, now);
}

void RecordingAudioBackend::SetVolume(VoiceId id, float volume, double now) {
  auto it = voices.find(id);
  if (it == voices.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  Record(AudioEvent::Kind::Volume, it->second, now);
}

bool RecordingAudioBackend::IsPlaying(VoiceId id, double now) const {
  auto it = voices.find(id);
  if (it == voices.end()) return false;
  const RecordedVoice& v = it->second;
  if (v.stoppedAt >= 0) return false;
  // The end is exclusive: a 1.5 s clip started at 2 plays at 3.4 but not at 3.5. A looping clip
  // without frames never plays.
  return v.loop ? v.clip->Frames() > 0 : now < v.start + v.clip->Length();
}

std::vector<AudioEvent> RecordingAudioBackend::Plays() const {
  std::vector<AudioEvent> out;
  for (const auto& e : events)
    if (e.kind == AudioEvent::Kind::Play) out.push_back(e);
  return out;
}

const RecordedVoice* RecordingAudioBackend::Voice(VoiceId id) const {
  auto it = voices.find(id);
  return it == voices.end() ? nullptr : &it->second;
}

std::vector<const RecordedVoice*> RecordingAudioBackend::PlayingVoices(double now) const {
  std::vector<const RecordedVoice*> out;
  for (const auto& [id, v] : voices)
    if (IsPlaying(id, now)) out.push_back(&v);
  return out;
}

void RecordingAudioBackend::Clear(double now) {
  events.clear();
  // nextVoice keeps counting, so a forgotten voice's id is not given out again.
  for (auto it = voices.begin(); it != voices.end();) it = IsPlaying(it->first, now) ? std::next(it) : voices.erase(it);
}

void RecordingAudioBackend::Record(AudioEvent::Kind kind, const RecordedVoice& v, double now) {
  AudioEvent e;
  e.kind = kind;
  e.voice = v.id;
  e.clip = v.clip ? v.clip->Name() : std::string();
  e.objectName = v.objectName;
  e.object = v.object;
  e.position = v.position;
  e.muted = v.muted;
  e.loop = v.loop;
  e.volume = v.volume;
  e.time = now;
  events.push_back(std::move(e));
}

}  // namespace engine
