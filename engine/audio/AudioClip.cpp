#include "engine/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

#include "engine/audio/StbVorbisNames.h"
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

namespace engine {
namespace {

// Limits on what a file may ask for, checked before the samples are converted.
constexpr size_t kMaxWavBytes = 64u << 20;
constexpr int kMaxChannels = 8;
// The Ogg decoder's working memory (codebooks, window tables, one frame per channel): a few hundred
// kilobytes for the game's clips.
constexpr size_t kMaxOggDecoderBytes = 4u << 20;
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

// The second packet of an Ogg Vorbis stream (its comments), joined from the pages' segments; empty
// when the stream ends first.
std::string CommentPacket(std::string_view bytes) {
  std::string packet;
  int packetIndex = 0;
  for (size_t page = 0; page + 27 <= bytes.size() && bytes.substr(page, 4) == "OggS";) {
    const size_t segments = static_cast<unsigned char>(bytes[page + 26]);
    size_t data = page + 27 + segments;
    if (data > bytes.size()) return {};
    for (size_t s = 0; s < segments; ++s) {
      const size_t lacing = static_cast<unsigned char>(bytes[page + 27 + s]);
      if (data + lacing > bytes.size()) return {};
      if (packetIndex == 1) packet.append(bytes.substr(data, lacing));
      data += lacing;
      if (lacing < 255 && packetIndex++ == 1) return packet;
    }
    page = data;
  }
  return {};
}

// Debian's stb_vorbis (1.22) trusts the comment header's counts and lengths and writes past its
// memory when they are huge: they must fit in the packet that holds them.
bool CommentsFit(std::string_view bytes, std::string& error) {
  const std::string packet = CommentPacket(bytes);
  auto fail = [&error] {
    error = "damaged Ogg Vorbis comment header";
    return false;
  };
  if (packet.size() < 7 + 4 + 4 || packet.compare(0, 7, "\x03vorbis") != 0) return fail();
  size_t at = 7;
  auto take32 = [&](uint32_t& out) {
    if (at + 4 > packet.size()) return false;
    out = Read32(packet.data() + at);
    at += 4;
    return true;
  };
  uint32_t length = 0, count = 0;
  if (!take32(length) || length > packet.size() - at) return fail();
  at += length;
  if (!take32(count) || count > (packet.size() - at) / 4) return fail();
  for (uint32_t i = 0; i < count; ++i) {
    if (!take32(length) || length > packet.size() - at) return fail();
    at += length;
  }
  return true;
}

bool FormatFits(int channels, int rate, std::string& error) {
  if (channels >= 1 && channels <= kMaxChannels && rate >= kMinSampleRate && rate <= kMaxSampleRate) return true;
  error = "unsupported format (" + std::to_string(channels) + " channels, " + std::to_string(rate) + " Hz; 1 to " +
          std::to_string(kMaxChannels) + " channels, " + std::to_string(kMinSampleRate) + " to " +
          std::to_string(kMaxSampleRate) + " Hz expected)";
  return false;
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
  if (!FormatFits(wav.channels, wav.freq, error)) return nullptr;
  auto samples = ToSigned16(wav.format, buffer, length);
  samples.resize(samples.size() - samples.size() % wav.channels);  // whole frames only
  return std::make_shared<const AudioClip>(std::move(name), wav.freq, wav.channels, std::move(samples));
}

namespace {

// Reads an Ogg Vorbis stream held by the caller a slice of frames at a time.
class OggReader {
 public:
  // False, with error said, when the stream cannot be opened.
  bool Open(std::string_view bytes, std::string& error) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != "OggS") {
      error = "not an Ogg file";
      return false;
    }
    if (bytes.size() > kMaxWavBytes) {
      error = "Ogg file larger than " + std::to_string(kMaxWavBytes) + " bytes";
      return false;
    }
    if (!CommentsFit(bytes, error)) return false;
    // Every allocation of the decoder comes from this buffer: a stream's codebooks cannot ask for more,
    // and a stream refused half way leaves nothing behind (the decoder's own allocations do on some
    // refusals). Not cleared: the decoder clears what it needs, as it would with malloc.
    memory.reset(new char[kMaxOggDecoderBytes]);
    const stb_vorbis_alloc arena{memory.get(), static_cast<int>(kMaxOggDecoderBytes)};
    int code = 0;
    ogg.reset(stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                     &code, &arena));
    if (!ogg) {
      error = "damaged or unsupported Ogg Vorbis data (decoder error " + std::to_string(code) + ")";
      return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(ogg.get());
    rate = static_cast<int>(info.sample_rate);
    channels = info.channels;
    if (!FormatFits(channels, rate, error)) return false;
    block.resize(static_cast<size_t>(4096 * channels));
    return true;
  }

  // Decodes about maxFrames more frames (whole blocks of the decoder); true once the stream has ended or
  // failed, when Finish gives the clip.
  bool Read(size_t maxFrames, std::string& error) {
    // Frame by frame, never trusting the length the last page claims.
    for (size_t read = 0; read < maxFrames;) {
      const int frames = stb_vorbis_get_samples_short_interleaved(ogg.get(), channels, block.data(),
                                                                  static_cast<int>(block.size()));
      if (frames <= 0) return true;
      const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(channels);
      if (samples.size() + count > kMaxDecodedSamples) {
        error = "decodes to more than " + std::to_string(kMaxDecodedSamples) + " samples";
        failed = true;
        return true;
      }
      samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count));
      read += static_cast<size_t>(frames);
    }
    return false;
  }

  std::shared_ptr<const AudioClip> Finish(std::string name, std::string& error) {
    if (failed) return nullptr;
    if (stb_vorbis_get_error(ogg.get()) != VORBIS__no_error && samples.empty()) {
      error = "damaged Ogg Vorbis data (decoder error " + std::to_string(stb_vorbis_get_error(ogg.get())) + ")";
      return nullptr;
    }
    if (samples.empty()) {
      error = "no samples";
      return nullptr;
    }
    return std::make_shared<const AudioClip>(std::move(name), rate, channels, std::move(samples));
  }

 private:
  std::unique_ptr<char[]> memory;
  std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> ogg{nullptr, stb_vorbis_close};
  int rate = 0, channels = 0;
  bool failed = false;
  std::vector<short> block;
  std::vector<int16_t> samples;
};

// A clip file decoded a slice at a time: an Ogg stream is opened (its codebooks set up) at the first
// step and decoded in slices of frames from the second; WAV (no compression) whole at the first step.
class FileDecoding final : public ClipDecoding {
 public:
  FileDecoding(std::string fileIn, std::string bytesIn, std::string nameIn, bool isOggIn)
      : file(std::move(fileIn)), bytes(std::move(bytesIn)), name(std::move(nameIn)), isOgg(isOggIn) {}

  bool Step(size_t maxFrames) override {
    if (done) return true;
    if (!isOgg) {
      result = DecodeWav(bytes, name, error);
      return Finish();
    }
    if (!ogg) {
      ogg = std::make_unique<OggReader>();
      if (!ogg->Open(bytes, error)) return Finish();
      return false;
    }
    if (!ogg->Read(maxFrames, error)) return false;
    result = ogg->Finish(name, error);
    return Finish();
  }

 private:
  bool Finish() {
    if (!result) Log::Error(file + ": " + error);
    ogg.reset();
    bytes = {};
    return done = true;
  }

  std::string file, bytes, name, error;
  bool isOgg;
  std::unique_ptr<OggReader> ogg;
};

}  // namespace

std::shared_ptr<const AudioClip> DecodeOgg(std::string_view bytes, std::string name, std::string& error) {
  OggReader reader;
  if (!reader.Open(bytes, error)) return nullptr;
  reader.Read(std::numeric_limits<size_t>::max(), error);
  return reader.Finish(std::move(name), error);
}

std::unique_ptr<ClipDecoding> StartClipDecoding(ResourceStore& store, const std::string& path) {
  // Compressed first: the shipped clips are Ogg Vorbis; WAV stays for clips made by hand.
  const auto ogg = store.FileFor(path, ".ogg");
  const auto file = ogg ? ogg : store.FileFor(path, ".wav");
  if (!file) return nullptr;
  auto bytes = store.ReadFile(*file);  // reports why it could not
  if (!bytes) return nullptr;
  return std::make_unique<FileDecoding>(*file, std::move(*bytes), ClipNameOf(path), ogg.has_value());
}

void RegisterAudioKinds(ResourceStore& store) {
  store.RegisterKind<AudioClip>([](ResourceStore& s, const std::string& path) -> std::shared_ptr<const AudioClip> {
    const auto decoding = StartClipDecoding(s, path);
    if (!decoding) return nullptr;
    while (!decoding->Step(std::numeric_limits<size_t>::max())) {
    }
    return decoding->Result();
  });
}

bool MissingClipReporter::Report(const std::string& path) {
  if (!reported.insert(path).second) return false;
  Log::Error("audio clip \"" + path + "\" not found (no " + path + ".ogg or .wav in the resource store)");
  return true;
}

}  // namespace engine
