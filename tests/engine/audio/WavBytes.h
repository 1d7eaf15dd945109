/*
 * Assembles WAV files as byte strings, from the inside out. Sample helpers turn numbers into a
 * data body, Chunk wraps a body with its id and size, and Riff puts the file header before the
 * joined chunks. Sizes are taken from finished strings, so inner parts must be complete first.
 */
#pragma once
// Builds WAV files in memory for the decoder tests.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wavtest {

// Low byte first, as WAV requires: 0x1234 is stored as 34 12, whatever the host's byte order.
inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xffff);
  Put16(s, v >> 16);
}

inline std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id;
  Put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  // Chunks start on even offsets. A 3-byte body is stored with size 3 and one padding byte that
  // the size leaves out.
  if (body.size() & 1) s.push_back('\0');
  return s;
}

inline std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, bool extensible = false) {
  std::string f;
  Put16(f, extensible ? 0xFFFE : format);
  Put16(f, channels);
  Put32(f, rate);
  Put32(f, rate * channels * (bits / 8));
  Put16(f, static_cast<uint16_t>(channels * (bits / 8)));
  Put16(f, bits);
  if (extensible) {
    // The extension's length: 2 + 4 + 2 + 14 = 22 bytes follow.
    Put16(f, 22);
    Put16(f, bits);
    Put32(f, channels == 2 ? 3 : 4);
    Put16(f, format);
    // The explicit length keeps the zero bytes, which would otherwise end the string at once.
    f += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  return Chunk("fmt ", f);
}

inline std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  // The 4 counts the "WAVE" tag.
  Put32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + "WAVE" + chunks;
}

inline std::string Pcm16(const std::vector<int16_t>& samples) {
  std::string d;
  for (int16_t v : samples) Put16(d, static_cast<uint16_t>(v));
  return d;
}

inline std::string Float32(const std::vector<float>& samples) {
  std::string d;
  for (float v : samples) {
    uint32_t raw;
    std::memcpy(&raw, &v, 4);
    Put32(d, raw);
  }
  return d;
}

// A mono 16-bit file of the given length with a quiet square wave.
inline std::string Tone16(uint32_t rate, double seconds) {
  std::vector<int16_t> s(static_cast<size_t>(rate * seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = (i / 20) % 2 ? 3000 : -3000;
  return Riff(Fmt(1, 1, rate, 16) + Chunk("data", Pcm16(s)));
}

}  // namespace wavtest
