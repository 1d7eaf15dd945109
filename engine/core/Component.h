#pragma once
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;

// Behaviour attached to a scene object. The engine calls the hooks; game code overrides the ones it
// needs and never calls them itself.
class Component : public Object {
 public:
  ~Component() override = default;

  SceneObject& GetSceneObject() const { return *owner; }
  Transform& GetTransform() const;
  Scene& GetScene() const;

  bool Enabled() const { return enabled; }
  void SetEnabled(bool value);
  // Enabled and its scene object active in the hierarchy.
  bool IsActiveAndEnabled() const { return activeAndEnabled; }
  bool IsDestroyRequested() const { return destroyRequested; }

  // Runs fn once after the given game seconds, driven by this component: never inside this call, and
  // never at all if this component's object is deactivated or destroyed first.
  void WaitSeconds(float seconds, std::function<void()> fn);

  // Set-up, once, right after creation (a template's fields are already assigned).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Once, before the first frame tick, when first active and enabled.
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}

  enum HookBits : uint8_t { kUpdate = 1, kLateUpdate = 2 };

 private:
  friend class Scene;
  friend class SceneObject;

  SceneObject* owner = nullptr;
  bool enabled = true;
  bool activeAndEnabled = false;
  bool awoken = false;
  bool started = false;
  bool pendingStart = false;
  bool destroyRequested = false;
  uint8_t hooks = 0;
  uint32_t timerEpoch = 0;  // moves on when the object leaves the active hierarchy
  int32_t updateSlot = -1;
  int32_t lateUpdateSlot = -1;
};

// Which per-frame hooks T overrides; decided at compile time so that components without a tick cost
// nothing per frame.
template <class T>
constexpr uint8_t HookBitsOf() {
  uint8_t bits = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) bits |= Component::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) bits |= Component::kLateUpdate;
  return bits;
}

// Whether the component's own type is T, by type_info address rather than GCC's name comparison on
// every mismatch: sound since everything links statically into one program (the browser build too),
// which holds one type_info per type.
template <class T>
bool IsExactly(const Component& component) {
  return &typeid(component) == &typeid(T);
}

}  // namespace engine
