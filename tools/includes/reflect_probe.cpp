// Measured by include_report.py: what one include of Reflect.h costs the preprocessor.
#include "engine/assets/Reflect.h"

namespace {
struct Probe {
  float speed = 0;
};
}  // namespace
int main() { return static_cast<int>(Probe{}.speed); }
