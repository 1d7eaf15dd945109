#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

uint32_t Read32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

int16_t FromFloat(float v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

}  // namespace

AudioClip::AudioClip(std::string nameIn, int rate, int channelCount, std::vector<int16_t> samplesIn)
    : name(std::move(nameIn)), sampleRate(rate), channels(channelCount), samples(std::move(samplesIn)) {}

std::string ClipNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::shared_ptr<const AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string& error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return nullptr;
  }
  bool haveFormat = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const unsigned char* chunk = data + pos;
    const uint32_t chunkSize = Read32(chunk + 4);
    const size_t body = pos + 8;
    if (chunkSize > size - body) {
      error = std::string("chunk \"") + std::string(bytes.substr(pos, 4)) + "\" runs past the end of the file";
      return nullptr;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) {
        error = "fmt chunk is too short";
        return nullptr;
      }
      const unsigned char* f = data + body;
      format = Read16(f);
      channels = Read16(f + 2);
      rate = Read32(f + 4);
      blockAlign = Read16(f + 12);
      bits = Read16(f + 14);
      if (format == kFormatExtensible) {
        if (chunkSize < 40) {
          error = "extensible fmt chunk is too short";
          return nullptr;
        }
        format = Read16(f + 24);  // first two bytes of the sub-format GUID
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "data chunk comes before the fmt chunk";
        return nullptr;
      }
      const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
      const bool flt = format == kFormatFloat && bits == 32;
      if (!pcm && !flt) {
        error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) +
                " bits (PCM 8/16/24/32 or float 32 expected)";
        return nullptr;
      }
      if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000 ||
          blockAlign != channels * (bits / 8)) {
        error = "inconsistent format (" + std::to_string(channels) + " channels, " + std::to_string(rate) +
                " Hz, block " + std::to_string(blockAlign) + ")";
        return nullptr;
      }
      const size_t frames = chunkSize / blockAlign;
      const size_t count = frames * channels;
      const size_t step = bits / 8;
      std::vector<int16_t> samples(count);
      const unsigned char* s = data + body;
      for (size_t i = 0; i < count; ++i, s += step) {
        switch (bits) {
          case 8:
            samples[i] = static_cast<int16_t>((s[0] - 128) << 8);
            break;
          case 16:
            samples[i] = static_cast<int16_t>(Read16(s));
            break;
          case 24:
            samples[i] = static_cast<int16_t>(Read16(s + 1));
            break;
          default:
            if (flt) {
              float v;
              const uint32_t raw = Read32(s);
              std::memcpy(&v, &raw, sizeof v);
              samples[i] = FromFloat(v);
            } else {
              samples[i] = static_cast<int16_t>(Read16(s + 2));
            }
        }
      }
      return std::make_shared<const AudioClip>(std::move(name), static_cast<int>(rate), channels, std::move(samples));
    }
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
  }
  error = haveFormat ? "no data chunk" : "no fmt chunk";
  return nullptr;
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
  if (!reported.insert(path).second) return false;
  Log::Error("audio clip \"" + path + "\" not found (no " + path + ".wav in the resource store)");
  return true;
}

}  // namespace engine
