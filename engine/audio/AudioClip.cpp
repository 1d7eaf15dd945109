/*
 * Turns the bytes of a WAV file into interleaved 16-bit samples and teaches the resource store to
 * load such clips. DecodeWav checks the container, total size and chunk lengths before SDL sees
 * the bytes, then checks the format, channel count and rate SDL reports before ToSigned16 converts
 * anything. Faults travel back as text in error, and the loader set up by RegisterAudioKinds logs
 * them with the file name. MissingClipReporter takes no part in decoding.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Limits on what a file may ask for, checked before the samples are converted.
constexpr size_t kMaxWavBytes = 64u << 20;
constexpr int kMaxChannels = 8;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 384000;

// Reads a little-endian number byte by byte, so p needs no alignment. The unsigned view keeps
// bytes from 0x80 up from turning negative, and the top byte is widened before its shift because
// 0x80 << 24 does not fit an int.
uint32_t Read32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<uint32_t>(u[3]) << 24);
}

// SDL allocates what a chunk header claims before it reads the chunk: every chunk must lie inside the file.
bool ChunksFit(std::string_view bytes, std::string& error) {
  // Starts behind the 12-byte RIFF/WAVE header. The loop condition keeps the subtraction below
  // from wrapping, and a tail too short for a chunk header is ignored. A chunk of length 5 at 12
  // leads to 12 + 8 + 5 + 1 = 26.
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const uint32_t length = Read32(bytes.data() + pos + 4);
    if (length > bytes.size() - pos - 8) {
      error = "chunk \"" + std::string(bytes.substr(pos, 4)) + "\" runs past the end of the file";
      return false;
    }
    pos += 8 + length + (length & 1);  // chunks are padded to an even size
  }
  return true;
}

// Full scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767, with louder values clamped. NaN
// and infinities become silence.
int16_t FromFloat(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

// SDL hands back the file's own sample format (24-bit widened to 32); the game mixes 16-bit.
std::vector<int16_t> ToSigned16(SDL_AudioFormat format, const Uint8* bytes, size_t length) {
  std::vector<int16_t> out;
  const size_t step = SDL_AUDIO_BITSIZE(format) / 8;
  out.reserve(length / step);
  for (size_t at = 0; at + step <= length; at += step) {
    const Uint8* s = bytes + at;
    switch (format) {
      // Unsigned 8-bit is centred on 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
      case AUDIO_U8: out.push_back(static_cast<int16_t>((s[0] - 128) * 256)); break;
      case AUDIO_S16LSB: out.push_back(static_cast<int16_t>(s[0] | (s[1] << 8))); break;
      // Keeps the upper two of the four bytes; the low 16 bits are dropped without rounding.
      case AUDIO_S32LSB: out.push_back(static_cast<int16_t>(s[2] | (s[3] << 8))); break;
      // DecodeWav lets one more format through, 32-bit float. Another format admitted there needs
      // its own case here.
      default: {
        float v;
        std::memcpy(&v, s, sizeof v);
        out.push_back(FromFloat(v));
      }
    }
  }
  return out;
}

}  // namespace

AudioClip::AudioClip(std::string nameIn, int rate, int channelCount, std::vector<int16_t> samplesIn)
    : name(std::move(nameIn)), sampleRate(rate), channels(channelCount), samples(std::move(samplesIn)) {}

std::string ClipNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::shared_ptr<const AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string& error) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  if (bytes.size() > kMaxWavBytes) {
    error = "WAV file larger than " + std::to_string(kMaxWavBytes) + " bytes";
    return nullptr;
  }
  if (!ChunksFit(bytes, error)) return nullptr;
  SDL_AudioSpec wav{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The size limit above keeps this cast in range. The 1 given to SDL_LoadWAV_RW makes it close
  // the reader, also when loading fails.
  SDL_RWops* reader = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!reader || !SDL_LoadWAV_RW(reader, 1, &wav, &buffer, &length)) {
    error = std::string("damaged or unsupported WAV data (") + SDL_GetError() + ")";
    return nullptr;
  }
  std::unique_ptr<Uint8, void (*)(Uint8*)> owned(buffer, SDL_FreeWAV);
  const bool known = wav.format == AUDIO_U8 || wav.format == AUDIO_S16LSB || wav.format == AUDIO_S32LSB ||
                     wav.format == AUDIO_F32LSB;
  if (!known) {
    error = "unsupported sample format " + std::to_string(wav.format);
    return nullptr;
  }
  if (wav.channels < 1 || wav.channels > kMaxChannels || wav.freq < kMinSampleRate || wav.freq > kMaxSampleRate) {
    error = "unsupported format (" + std::to_string(wav.channels) + " channels, " + std::to_string(wav.freq) +
            " Hz; 1 to " + std::to_string(kMaxChannels) + " channels, " + std::to_string(kMinSampleRate) + " to " +
            std::to_string(kMaxSampleRate) + " Hz expected)";
    return nullptr;
  }
  auto samples = ToSigned16(wav.format, buffer, length);
  // 7 samples in 2 channels become 6. The channel check above has already ruled out a division by
  // zero.
  samples.resize(samples.size() - samples.size() % wav.channels);  // whole frames only
  return std::make_shared<const AudioClip>(std::move(name), wav.freq, wav.channels, std::move(samples));
}

void RegisterAudioKinds(ResourceStore& store) {
  store.RegisterKind<AudioClip>([](ResourceStore& s, const std::string& path) -> std::shared_ptr<const AudioClip> {
    const auto file = s.FileFor(path, ".wav");
    if (!file) return nullptr;
    const auto bytes = s.ReadFile(*file);  // reports why it could not
    if (!bytes) return nullptr;
    std::string error;
    auto clip = DecodeWav(*bytes, ClipNameOf(path), error);
    if (!clip) Log::Error(*file + ": " + error);
    return clip;
  });
}

bool MissingClipReporter::Report(const std::string& path) {
  // The set remembers the path in the same step that tests it, so a repeated path ends here.
  if (!reported.insert(path).second) return false;
  Log::Error("audio clip \"" + path + "\" not found (no " + path + ".wav in the resource store)");
  return true;
}

}  // namespace engine
