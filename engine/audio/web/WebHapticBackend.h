#pragma once
#include "engine/audio/HapticBackend.h"

namespace engine::web {

// Vibration through the browser's vibration interface (phones' browsers; elsewhere nothing happens).
class WebHapticBackend final : public HapticBackend {
 public:
  void Pulse(HapticKind kind) override;
};

}  // namespace engine::web
