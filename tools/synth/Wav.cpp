/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, then hands it to
 * WriteFileAtomic in one call.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/AtomicFile.h"

namespace synth {
namespace {
// Low byte goes first whatever the host's byte order, as RIFF needs: 0x1234 becomes 34 12.
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xffff));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
}  // namespace

bool WriteWav16(const std::string& file, const std::vector<float>& samples, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float s : samples) {
    // Clamping before scaling keeps finite samples within ±32767, so 1.5 becomes 32767 instead of
    // wrapping negative.
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return engine::WriteFileAtomic(file, out);
}

}  // namespace synth
