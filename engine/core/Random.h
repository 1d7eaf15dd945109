#pragma once
#include <cstdint>

namespace engine {

// Small seedable generator (PCG32) with its own range reduction, so a seed gives the same sequence on
// every platform and standard library.
class Random {
 public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Integer in [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // Float in [min, max], both ends reachable.
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();
  // Where the generator is in its sequence, for state hashes: equal after equal draws from equal seeds.
  uint64_t Fingerprint() const { return state; }

 private:
  uint64_t state = 0;
  uint64_t inc = 0;
};

}  // namespace engine
