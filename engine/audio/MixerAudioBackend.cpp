/*
 * Plays clips on SDL2_mixer channels and keeps their combined level under a ceiling. Play converts
 * a clip to the device's format once, picks a channel, starts it silent and lets Rebalance set the
 * volumes. The index into channels is the mixer's channel number, and a voice id is looked up
 * there on each call. Without an open device channels stays empty, so Play returns 0 and the other
 * calls find no voice. The game time passed in is ignored, since the mixer itself knows what is
 * playing.
 */
#include "engine/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

// No Mix_ChannelFinished callback is installed: voices that ended are found with Mix_Playing on
// the game thread, so nothing ever runs mixer code on the audio thread.

namespace engine {

MixerAudioBackend::MixerAudioBackend(MixerAudioParams params) {
  // The driver hint is only wanted for this initialisation; the previous value comes back after.
  const char* previous = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  // Copied because SDL may free the hint's old string when the hint is set.
  const std::string previousDriver = previous ? previous : "";
  if (params.driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, params.driver);
  const int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (params.driver) {
    if (previous) SDL_SetHint(SDL_HINT_AUDIODRIVER, previousDriver.c_str());
    else SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (initialised != 0) {
    Log::Info(std::string("audio: no sound system (") + SDL_GetError() + "); the game runs silent");
    return;
  }
  subsystem = true;
  const int frames = std::clamp(params.bufferFrames, 512, 1024);
  if (Mix_OpenAudio(params.frequency, MIX_DEFAULT_FORMAT, 2, frames) != 0) {
    Log::Info(std::string("audio: cannot open the sound device (") + Mix_GetError() + "); the game runs silent");
    return;
  }
  open = true;
  const int count = Mix_AllocateChannels(std::max(1, params.channels));
  channels.resize(static_cast<size_t>(std::max(0, count)));
}

MixerAudioBackend::~MixerAudioBackend() {
  if (open) {
    // Channels must be silent before their chunks go, and the chunks must go before the device
    // closes. The sample bytes belong to each entry's data, not to the mixer.
    Mix_HaltChannel(-1);
    for (auto& [key, c] : chunks) Mix_FreeChunk(c.chunk);
    chunks.clear();
    Mix_CloseAudio();
  }
  if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::ChunkFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = chunks.find(clip.get()); it != chunks.end()) return it->second.chunk;
  int frequency = 0, deviceChannels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &deviceChannels);
  const auto& samples = clip->Samples();
  const size_t bytes = samples.size() * sizeof(int16_t);
  if (bytes == 0) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->Channels()), clip->SampleRate(), format,
                        static_cast<Uint8>(deviceChannels), frequency) < 0) {
    Log::Error("audio: clip \"" + clip->Name() + "\" cannot be converted for the device (" + SDL_GetError() + ")");
    // Remembers the failure: the next Play of this clip finds the null chunk in the lookup above
    // and neither converts nor logs again.
    chunks[clip.get()] = Chunk{clip, {}, nullptr};
    return nullptr;
  }
  Chunk entry;
  entry.clip = clip;
  // SDL converts in place and may need len_mult times the source size on the way. The vector is
  // cut to its final length before the chunk takes its address.
  entry.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(entry.data.data(), samples.data(), bytes);
  size_t length = bytes;
  if (cvt.needed) {
    cvt.buf = entry.data.data();
    cvt.len = static_cast<int>(bytes);
    SDL_ConvertAudio(&cvt);
    length = static_cast<size_t>(cvt.len_cvt);
  }
  entry.data.resize(length);
  int peak = 0;
  for (const int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // Measured on the clip's own samples; a sample of -32768 gives exactly 1.0.
  entry.peak = static_cast<float>(peak) / 32768.0f;
  entry.chunk = Mix_QuickLoad_RAW(entry.data.data(), static_cast<Uint32>(entry.data.size()));
  Mix_Chunk* chunk = entry.chunk;
  chunks[clip.get()] = std::move(entry);  // moving the vector keeps its buffer where the chunk points
  return chunk;
}

int MixerAudioBackend::ChannelOf(VoiceId voice) const {
  // Channels without a voice hold 0, so looking up 0 would otherwise match one of them.
  if (!voice) return -1;
  for (size_t i = 0; i < channels.size(); ++i)
    if (channels[i].voice == voice) return static_cast<int>(i);
  return -1;
}

// Returns an idle channel if there is one, otherwise frees one by halting it. With a loop started
// at 1 and one-shots at 3 and 7, the one-shot from 3 is cut; a loop goes only when all channels
// loop. The result is -1 when there are no channels.
int MixerAudioBackend::ChooseChannel() {
  int oldestOneShot = -1, oldestAny = -1;
  for (size_t i = 0; i < channels.size(); ++i) {
    const int ch = static_cast<int>(i);
    if (!Mix_Playing(ch)) return ch;
    if (!channels[i].loop && (oldestOneShot < 0 || channels[i].started < channels[oldestOneShot].started))
      oldestOneShot = ch;
    if (oldestAny < 0 || channels[i].started < channels[oldestAny].started) oldestAny = ch;
  }
  // Every channel is busy: cut the oldest one-shot (background loops keep playing).
  const int victim = oldestOneShot >= 0 ? oldestOneShot : oldestAny;
  if (victim >= 0) Mix_HaltChannel(victim);
  return victim;
}

// Adds peak times volume over the audible channels, the loudest the mix could get if all peaks
// met. Two voices of peak 0.8 at volume 1 give 1.6, and a sum above kBusCeiling scales every
// channel by kBusCeiling / sum. A voice that ends by itself gives up its share at the next call.
void MixerAudioBackend::Rebalance() {
  float sum = 0;
  for (size_t i = 0; i < channels.size(); ++i)
    if (!channels[i].muted && Mix_Playing(static_cast<int>(i))) sum += channels[i].peak * channels[i].volume;
  busGain = sum > kBusCeiling ? kBusCeiling / sum : 1.0f;
  // Channels turned down first, then those turned up: the sum never passes the ceiling in between.
  for (const bool up : {false, true})
    for (size_t i = 0; i < channels.size(); ++i) {
      const int ch = static_cast<int>(i);
      const Channel& c = channels[i];
      // Rounded down so that whole volume steps cannot lift the mix over the ceiling: volume 0.5
      // at gain 1 gives 64 of 128.
      const int target = c.muted ? 0 : static_cast<int>(std::floor(c.volume * busGain * MIX_MAX_VOLUME));
      if ((target > Mix_Volume(ch, -1)) == up) Mix_Volume(ch, target);
    }
}

VoiceId MixerAudioBackend::Play(const PlayRequest& request, double) {
  if (!open || !request.clip) return 0;
  Mix_Chunk* chunk = ChunkFor(request.clip);
  if (!chunk) return 0;
  const int ch = ChooseChannel();
  if (ch < 0) return 0;
  Channel& c = channels[static_cast<size_t>(ch)];
  // The id of a voice that was cut stops matching here, so its owner's later calls cannot touch
  // the new sound, even if starting it fails.
  c.voice = 0;
  c.loop = request.loop;
  c.muted = request.mute;
  c.volume = std::clamp(request.volume, 0.0f, 1.0f);
  c.peak = chunks[request.clip.get()].peak;
  // The new voice counts before it starts, so the mix is turned down before it can clip.
  Mix_Volume(ch, 0);
  // Has to start before Rebalance, which counts only channels that are playing.
  if (Mix_PlayChannel(ch, chunk, request.loop ? -1 : 0) < 0) return 0;
  Rebalance();
  // Ids count upwards instead of naming the channel, so a stale id does not match a later voice.
  // playCount gives ChooseChannel its order of age.
  c.voice = nextVoice++;
  c.started = ++playCount;
  return c.voice;
}

void MixerAudioBackend::Stop(VoiceId voice, double) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channels[static_cast<size_t>(ch)].voice = 0;
  // The remaining voices may now get louder again.
  Rebalance();
}

void MixerAudioBackend::SetMute(VoiceId voice, bool mute, double) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  channels[static_cast<size_t>(ch)].muted = mute;
  Rebalance();
}

void MixerAudioBackend::SetVolume(VoiceId voice, float volume, double) {
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  channels[static_cast<size_t>(ch)].volume = std::clamp(volume, 0.0f, 1.0f);
  Rebalance();
}

bool MixerAudioBackend::IsPlaying(VoiceId voice, double) const {
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace engine
