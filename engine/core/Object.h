#pragma once
#include <atomic>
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

// The process-wide table of live scenes: each names its scene's handle table under a handle of its own.
// A scene opens its entry when it is made and closes it at the end of its destructor; the entry's
// generation moves on then, so a handle of the dead scene finds nothing, even once its memory is reused
// (a Ref or a bound callback kept past its scene reads as null). Scenes on several threads share it:
// opening and closing take a lock, finding takes none (a fixed array of atomics that never moves).
class LiveScenes {
 public:
  // More scenes alive at once than this is a programmer error (their objects' refs would read null).
  static constexpr uint32_t kMaxLive = 1u << 16;

  static Handle Open(const HandleTable& table);
  static void Close(Handle scene);
  // The handle table of a live scene; null for the null handle and for a closed scene.
  static const HandleTable* Find(Handle scene) {
    const Entry& entry = entries[scene.index & (kMaxLive - 1)];
    if (scene.generation == 0 || entry.generation.load(std::memory_order_relaxed) != scene.generation) return nullptr;
    return entry.table.load(std::memory_order_relaxed);
  }
  static size_t LiveCount();

 private:
  struct Entry {
    std::atomic<uint32_t> generation{0};
    std::atomic<const HandleTable*> table{nullptr};
  };
  // Zero-initialised static storage: the pages of entries never opened cost no memory.
  static Entry entries[kMaxLive];
};

// Base of everything that lives in a scene and can be destroyed: scene objects and components.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  Handle GetHandle() const { return handle; }
  // The handle of the scene the object lives in, in LiveScenes.
  Handle GetSceneHandle() const { return sceneHandle; }

 private:
  friend class Scene;
  Handle handle;
  Handle sceneHandle;
};

}  // namespace engine
