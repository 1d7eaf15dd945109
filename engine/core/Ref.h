#pragma once
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Weak reference to a scene object or component. Reads as null once the engine has carried out the
// object's destruction (end of frame), never earlier, and once the scene that made the object is gone:
// it names the scene and the object by generation-checked handles, never by address.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object) {
      const Object* base = object;
      scene = base->GetSceneHandle();
      handle = base->GetHandle();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : scene(other.GetSceneHandle()), handle(other.GetHandle()) {}

  T* Get() const {
    const HandleTable* table = LiveScenes::Find(scene);
    return table ? static_cast<T*>(table->Get(handle)) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsValid() const { return Get() != nullptr; }

  // Identity comparison: two refs are equal when they name the same object, alive or not.
  bool operator==(const Ref& other) const { return handle == other.handle && scene == other.scene; }
  bool operator==(const T* other) const { return Get() == other; }

  Handle GetHandle() const { return handle; }
  Handle GetSceneHandle() const { return scene; }

 private:
  Handle scene;
  Handle handle;
};

// Checked down-cast of a reference; null when the object is gone or of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine
