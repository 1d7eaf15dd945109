#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class Transform;

// A node of the scene: name, own active flag, physics layer, transform and owned components.
class SceneObject final : public Object {
 public:
  ~SceneObject() override;

  const std::string& Name() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  Scene& GetScene() const { return *scene; }
  Transform& GetTransform() const { return *transform; }

  bool ActiveSelf() const { return activeSelf; }
  bool ActiveInHierarchy() const { return activeInHierarchy; }
  void SetActive(bool value);
  bool IsDestroyRequested() const { return destroyRequested; }

  int Layer() const { return layer; }
  // A new layer moves the transform's Version on, so readers that follow the pose (physics) see it too.
  void SetLayer(int value);

  // Adds a component of type T and runs its set-up (and enable, if active) before returning.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned), HookBitsOf<T>());
    return raw;
  }
  // Adds an already created component; hooks are the HookBitsOf bits of its concrete type.
  Component* Attach(std::unique_ptr<Component> component, uint8_t hooks);

  // The tree as objects. The transform keeps it; these let the lookups below walk it without its header.
  SceneObject* ParentObject() const;
  size_t ChildCount() const;
  // The child at index, which must be below ChildCount().
  SceneObject& ChildObject(size_t index) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
  // Capacity hint for builders that know how many components are coming.
  void ReserveComponents(size_t count) { components.reserve(count); }

  // Lookups. Self first; "InChildren" walks self and descendants in scene order (depth first,
  // children in sibling order); "InParent" walks self then ancestors. Inactive objects are skipped
  // unless includeInactive; components pending destruction are still found until the frame ends.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (size_t i = 0, n = ChildCount(); i < n; ++i)
      if (auto* t = ChildObject(i).GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy) return;
    GetComponents<T>(out);
    for (size_t i = 0, n = ChildCount(); i < n; ++i) ChildObject(i).GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const SceneObject* o = this; o; o = o->ParentObject()) {
      if (!includeInactive && !o->activeInHierarchy) continue;
      if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  friend class Scene;
  friend class Transform;
  SceneObject() = default;
  void PropagateActive(bool parentActive);

  std::string name;
  Scene* scene = nullptr;
  Transform* transform = nullptr;  // components[0]
  std::vector<std::unique_ptr<Component>> components;
  bool activeSelf = true;
  bool activeInHierarchy = false;
  bool destroyRequested = false;
  bool constructing = false;  // a template is still filling it: set-up hooks wait
  int layer = 0;
};

}  // namespace engine
