#pragma once
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// Weak reference to a scene object or component. Reads as null once the engine has carried out the
// object's destruction (end of frame), never earlier, and once the scene that made the object is gone:
// the handle table it names is never freed and its generations only move on (see LiveScenes).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {  // NOLINT: implicit on purpose, like a pointer
    if (object) {
      const Object* base = object;
      table = base->GetHandleTable();
      handle = base->GetHandle();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : table(other.Table()), handle(other.GetHandle()) {}

  T* Get() const {
    if (!table) return nullptr;
    return static_cast<T*>(table->Get(handle));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsValid() const { return Get() != nullptr; }

  // Identity comparison: two refs are equal when they name the same object, alive or not.
  bool operator==(const Ref& other) const { return handle == other.handle && table == other.table; }
  bool operator==(const T* other) const { return Get() == other; }

  Handle GetHandle() const { return handle; }
  const HandleTable* Table() const { return table; }

 private:
  const HandleTable* table = nullptr;
  Handle handle;
};

// Checked down-cast of a reference; null when the object is gone or of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.Get()));
}

}  // namespace engine
