#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Scene;
class Object;

// A small value handle: slot index plus generation; generation 0 is the null handle.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  bool operator==(const Handle&) const = default;
};

// Maps handles to live objects. A slot's generation moves on when its object is destroyed, so every
// handle that still names the old generation reads as null from then on.
class HandleTable {
 public:
  Handle Add(Object* object);
  void Remove(Handle handle);
  Object* Get(Handle handle) const {
    if (handle.index >= slots.size()) return nullptr;
    const Slot& slot = slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
  }
  size_t LiveCount() const { return slots.size() - freeSlots.size(); }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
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
