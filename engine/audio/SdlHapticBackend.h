#pragma once
#include "engine/audio/HapticBackend.h"

struct _SDL_Haptic;

namespace engine {

// Vibration through SDL2's haptic API on the first haptic device (the phone's vibrator on
// Android). Without a device, or one without rumble, it does nothing and says so once.
class SdlHapticBackend : public HapticBackend {
 public:
  SdlHapticBackend();
  ~SdlHapticBackend() override;
  SdlHapticBackend(const SdlHapticBackend&) = delete;
  SdlHapticBackend& operator=(const SdlHapticBackend&) = delete;

  void Pulse(HapticKind kind) override;
  bool Available() const { return haptic != nullptr; }

 private:
  _SDL_Haptic* haptic = nullptr;
  bool subsystem = false;
};

}  // namespace engine
