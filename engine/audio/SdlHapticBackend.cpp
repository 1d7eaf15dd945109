/*
 * Opens the first SDL haptic device for simple rumble and plays one rumble per pulse. The
 * constructor decides once whether that works; if not, haptic stays null and Pulse returns at
 * once.
 */
#include "engine/audio/SdlHapticBackend.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

SdlHapticBackend::SdlHapticBackend() {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    Log::Info(std::string("haptics: not available (") + SDL_GetError() + "); no vibration");
    return;
  }
  // Set before the early return below, so the destructor still balances the successful init.
  subsystem = true;
  if (SDL_NumHaptics() < 1) {
    Log::Info("haptics: no haptic device; no vibration");
    return;
  }
  haptic = SDL_HapticOpen(0);
  // A device that fails either check is closed again, so a non-null haptic is ready to play.
  if (haptic && (SDL_HapticRumbleSupported(haptic) != SDL_TRUE || SDL_HapticRumbleInit(haptic) != 0)) {
    SDL_HapticClose(haptic);
    haptic = nullptr;
  }
  if (!haptic) Log::Info(std::string("haptics: the device has no rumble (") + SDL_GetError() + "); no vibration");
}

SdlHapticBackend::~SdlHapticBackend() {
  if (haptic) SDL_HapticClose(haptic);
  if (subsystem) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlHapticBackend::Pulse(HapticKind kind) {
  if (!haptic) return;
  const HapticPulse p = PulseFor(kind);
  SDL_HapticRumblePlay(haptic, p.strength, static_cast<Uint32>(p.milliseconds));
}

}  // namespace engine
