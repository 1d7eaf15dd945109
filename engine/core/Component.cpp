/*
 * Forwards a component's requests to its owner and scene, so owner must be set before any of these
 * calls.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace engine {

Transform& Component::GetTransform() const { return owner->GetTransform(); }
Scene& Component::GetScene() const { return owner->GetScene(); }

void Component::SetEnabled(bool value) {
  // Setting the same value again never reaches the scene.
  if (enabled == value) return;
  enabled = value;
  owner->GetScene().RefreshActive(*this);
}

void Component::WaitSeconds(float seconds, std::function<void()> fn) {
  owner->GetScene().ScheduleTimer(*this, seconds, std::move(fn));
}

}  // namespace engine
