#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/SlotMap.h"

namespace engine {

class Scene;
class Object;

// Maps handles to live objects (see SlotMap: a destroyed object's handles read as null).
class HandleTable {
 public:
  Handle Add(Object* object) {
    const Handle handle = objects.Add();
    objects[handle.index] = object;
    return handle;
  }
  void Remove(Handle handle) {
    if (objects.Remove(handle)) objects[handle.index] = nullptr;
  }
  Object* Get(Handle handle) const { return objects.IsLive(handle) ? objects[handle.index] : nullptr; }
  size_t LiveCount() const { return objects.LiveCount(); }

 private:
  SlotMap<Object*> objects;
};

// Base of everything that lives in a scene and can be destroyed: scene objects and components.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  Handle GetHandle() const { return handle; }
  const HandleTable* GetHandleTable() const { return table; }

 private:
  friend class Scene;
  Handle handle;
  const HandleTable* table = nullptr;
};

}  // namespace engine
