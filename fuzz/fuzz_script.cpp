// The play-script reader of the command-line tool: any bytes give steps in time order or one error.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "apps/sim/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto steps = sim::ReadScript(text, "fuzz/script", error);
  if (!steps) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  double last = 0;
  for (const sim::Step& s : *steps) {
    if (!std::isfinite(s.t) || s.t < last || s.line < 1) std::abort();
    last = s.t;
  }
  sim::CheckBuildings(*steps, 5, "fuzz/script", error);
  return 0;
}
