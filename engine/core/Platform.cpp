/*
 * Scales this frame's pointer movement into axis values: a delta of 25 pixels reads 2.5.
 */
#include "engine/core/Platform.h"

namespace engine {

float Platform::GetAxis(std::string_view name) const {
  constexpr float kPixelsToAxis = 0.1f;
  if (name == "Mouse X") return Pointer().delta.x * kPixelsToAxis;
  if (name == "Mouse Y") return Pointer().delta.y * kPixelsToAxis;
  return 0;
}

}  // namespace engine
