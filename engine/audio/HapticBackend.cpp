#include "engine/audio/HapticBackend.h"

namespace engine {

HapticPulse PulseFor(HapticKind kind) {
  // Close to what phone vibration plugins use: a light tick, a firm tap, a strong knock, and the
  // system's plain vibration, which is the longest.
  switch (kind) {
    case HapticKind::UltraLight:
      return {0.2f, 15};
    case HapticKind::Medium:
      return {0.5f, 35};
    case HapticKind::Heavy:
      return {0.9f, 60};
    case HapticKind::Default:
      break;
  }
  return {0.7f, 250};
}

}  // namespace engine
