// The one translation unit that compiles stb_vorbis (the Ogg Vorbis decoder SDL2_mixer carries), from
// memory only, so it builds the same for the browser without extra libraries.
#include <math.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/audio/StbVorbisNames.h"

namespace {
// Debian's stb_vorbis (1.22) casts to int the floor of a power that a crafted codebook makes huge:
// undefined, and a trap in WebAssembly. The floor it sees stays in int's range (only its codebook
// set-up calls floor).
double ClampedFloor(double x) {
  if (std::isnan(x)) return 0;
  return std::clamp(std::floor(x), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
}
}  // namespace
#define floor(x) ClampedFloor(x)

#define STB_VORBIS_NO_PUSHDATA_API
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
