/*
 * Steps a 64-bit linear state and scrambles the old state into 32 output bits, from which the
 * integer and float ranges are drawn.
 */
#include "engine/core/Random.h"

namespace engine {

void Random::Seed(uint64_t seed) {
  state = 0;
  // The increment must be odd for the state to run through its full period.
  inc = (seed << 1u) | 1u;
  NextU32();
  state += seed;
  NextU32();
}

uint32_t Random::NextU32() {
  const uint64_t old = state;
  state = old * 6364136223846793005ULL + inc;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Lemire's multiply-shift with rejection: unbiased for any span up to 2^32.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  auto low = static_cast<uint32_t>(m);
  if (low < span) {
    // This equals 2^32 mod span. For span 6 it is 4, so low words 0 to 3 are redrawn.
    const auto threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(m >> 32));
}

float Random::Value() { return static_cast<float>(NextU32() / 4294967295.0); }

float Random::Range(float min, float max) {
  const float v = min + (max - min) * Value();
  const float lo = min < max ? min : max, hi = min < max ? max : min;
  return v < lo ? lo : (v > hi ? hi : v);  // rounding must not step outside the closed range
}

}  // namespace engine
