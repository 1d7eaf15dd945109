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
  // Every handle given out goes stale (an occupied slot holds its object until removed); the next
  // objects are numbered as in a new table.
  void Clear() {
    for (uint32_t index = 0; index < objects.size(); ++index)
      if (objects[index]) Remove(Handle{index, objects.Generation(index)});
    objects.RestartFreeOrder();
  }

 private:
  SlotMap<Object*> objects;
};

// The handle tables of the live scenes. A scene opens one when it is made and closes it at the end of
// its destructor, emptied; a later scene may open the same table again. Tables are never freed and their
// generations only move on, so a Ref or a bound callback kept past its scene reads a live table and finds
// nothing in it, also once another scene works in it: its check costs no more than a table lookup.
// Scenes on several threads share the pool: opening and closing take a lock.
class LiveScenes {
 public:
  static HandleTable& Open();
  static void Close(HandleTable& table);
  static size_t LiveCount();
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
