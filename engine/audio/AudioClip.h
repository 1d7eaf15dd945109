#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ResourceStore;

// A decoded sound: interleaved 16-bit samples. Its name is the last segment of its resource path
// ("ResAudios/ButtonClick" is "ButtonClick"); the game compares clips by name.
class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  const std::string& Name() const { return name; }
  int SampleRate() const { return sampleRate; }
  int Channels() const { return channels; }
  const std::vector<int16_t>& Samples() const { return samples; }
  size_t Frames() const { return samples.size() / static_cast<size_t>(channels); }
  // Length in seconds.
  double Length() const { return static_cast<double>(Frames()) / sampleRate; }

 private:
  std::string name;
  int sampleRate;
  int channels;
  std::vector<int16_t> samples;
};

// Decodes a RIFF/WAVE file held in memory with SDL's reader: PCM 8, 16, 24 or 32 bits, 32-bit float,
// A-law, mu-law and the ADPCM kinds, up to 8 channels (WAVE_FORMAT_EXTENSIBLE included). A last
// incomplete block is dropped. On a fault returns none and says why in error. No audio device is involved.
std::shared_ptr<const AudioClip> DecodeWav(std::string_view bytes, std::string name, std::string& error);

// Decodes an Ogg Vorbis file held in memory (stb_vorbis, the decoder SDL2_mixer carries): 1 to 8
// channels, at most kMaxDecodedSamples samples however long the stream says it is. On a fault returns
// none and says why in error.
std::shared_ptr<const AudioClip> DecodeOgg(std::string_view bytes, std::string name, std::string& error);
// Ten minutes of 48 kHz stereo: far past the game's music, and a bound on what a small file that
// decodes to silence for hours may cost.
inline constexpr size_t kMaxDecodedSamples = size_t{48000} * 60 * 10 * 2;

// A clip file decoded a slice at a time, so that a long clip (the music) is decoded across frames
// instead of holding one of them.
class ClipDecoding {
 public:
  virtual ~ClipDecoding() = default;
  // Decodes about maxFrames more frames; true once finished, when Result() holds the clip, or none
  // after a fault (logged once, naming the file).
  virtual bool Step(size_t maxFrames) = 0;
  const std::shared_ptr<const AudioClip>& Result() const { return result; }

 protected:
  std::shared_ptr<const AudioClip> result;
  bool done = false;
};

// The clip under a resource path as RegisterAudioKinds finds it ("<path>.ogg", else "<path>.wav"),
// to be decoded by steps, the first of which opens an Ogg stream; none when there is no such file (or
// it cannot be read, logged). A file that cannot be decoded finishes with no clip, logged.
std::unique_ptr<ClipDecoding> StartClipDecoding(ResourceStore& store, const std::string& path);

// The last segment of a resource path: the name a clip loaded from it carries.
std::string ClipNameOf(std::string_view path);

// Registers the AudioClip kind with the store: "<path>.ogg", else "<path>.wav". A path with no file yields none
// silently; a file that cannot be decoded yields none with one error naming the file.
void RegisterAudioKinds(ResourceStore& store);

// Remembers which clip paths were reported missing so that a caller asking every frame logs each
// path once.
class MissingClipReporter {
 public:
  // Logs "audio clip <path> not found" the first time this path is reported; true when it logged.
  bool Report(const std::string& path);
  bool WasReported(const std::string& path) const { return reported.count(path) != 0; }

 private:
  std::set<std::string, std::less<>> reported;
};

}  // namespace engine
