/*
 * Derives mouse axes from the pointer's movement and passes pause and quit on to the registered
 * listeners in the order they were added.
 */
#include "engine/platform/Platform.h"

namespace engine {

float Platform::GetAxis(std::string_view name) const {
  // A movement of 25 pixels reads as 2.5 on the axis.
  constexpr float kPixelsToAxis = 0.1f;
  if (name == "Mouse X") return Pointer().delta.x * kPixelsToAxis;
  if (name == "Mouse Y") return Pointer().delta.y * kPixelsToAxis;
  return 0;
}

void Platform::AddLifecycleListener(LifecycleListener* listener) { lifecycle.push_back(listener); }

void Platform::RemoveLifecycleListener(LifecycleListener* listener) {
  std::erase(lifecycle, listener);
}

void Platform::NotifyPause(bool paused) {
  const auto listeners = lifecycle;  // a listener may remove itself
  for (auto* l : listeners) l->OnApplicationPause(paused);
}

void Platform::NotifyQuit() {
  // Copied for the same reason as in NotifyPause.
  const auto listeners = lifecycle;
  for (auto* l : listeners) l->OnApplicationQuit();
}

}  // namespace engine
