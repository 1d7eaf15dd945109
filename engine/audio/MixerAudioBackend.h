#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace engine {

struct MixerAudioParams {
  int frequency = 44100;
  int bufferFrames = 1024;  // 512..1024 keeps latency low without underruns
  int channels = 32;        // voices that can sound at once
  const char* driver = nullptr;  // SDL audio driver to ask for ("dummy" in tests); null: SDL's choice
};

// Sound through SDL2_mixer, for the windowed game. Each voice is a mixer channel; looping voices
// loop on their channel. When every channel is busy the oldest one-shot voice is cut for the new
// one. A device that cannot be opened leaves the game silent, said once in the log.
//
// The mixer adds channels and clips the sum. So that a big fight never clips, every channel plays at
// its own volume times one shared bus gain, chosen so that the sounding voices' peaks add up to at
// most kBusCeiling of full scale: sounds keep their loudness against each other, and the whole mix
// only turns down while many loud voices sound together.
class MixerAudioBackend : public AudioBackend {
 public:
  explicit MixerAudioBackend(MixerAudioParams params = {});
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  bool IsOpen() const { return open; }
  int ChannelCount() const { return static_cast<int>(channels.size()); }
  // The gain shared by every channel now (1 while the voices' peaks fit).
  float BusGain() const { return busGain; }
  static constexpr float kBusCeiling = 0.95f;  // resampling may overshoot a clip's own peak a little

  VoiceId Play(const PlayRequest& request, double now) override;
  void Stop(VoiceId voice, double now) override;
  void SetMute(VoiceId voice, bool mute, double now) override;
  void SetVolume(VoiceId voice, float volume, double now) override;
  bool IsPlaying(VoiceId voice, double now) const override;

 private:
  struct Channel {
    VoiceId voice = 0;
    bool loop = false;
    bool muted = false;
    float volume = 1;
    float peak = 0;        // the clip's largest sample, as a fraction of full scale
    uint64_t started = 0;  // play order, to find the oldest
  };
  struct Chunk {
    std::shared_ptr<const AudioClip> clip;  // keeps the key alive
    std::vector<uint8_t> data;              // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
    float peak = 0;
  };

  Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
  int ChannelOf(VoiceId voice) const;
  int ChooseChannel();
  // Recomputes the bus gain from the sounding voices and sets every channel's volume (rounded down: a
  // rounded-up volume could lift the peaks' sum over the ceiling).
  void Rebalance();

  bool open = false;
  bool subsystem = false;
  std::vector<Channel> channels;
  std::unordered_map<const AudioClip*, Chunk> chunks;
  VoiceId nextVoice = 1;
  uint64_t playCount = 0;
  float busGain = 1;
};

}  // namespace engine
