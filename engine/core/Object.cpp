/*
 * Hands out handles made of a slot index and a generation; removal raises the generation, so old
 * handles stop matching a reused slot.
 */
#include "engine/core/Object.h"

namespace engine {

Handle HandleTable::Add(Object* object) {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].object = object;
  return Handle{index, slots[index].generation};
}

void HandleTable::Remove(Handle handle) {
  if (handle.index >= slots.size()) return;
  Slot& slot = slots[handle.index];
  // A repeated Remove stops here, keeping the slot from being freed twice.
  if (slot.generation != handle.generation) return;
  slot.object = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // 0 stays the null handle
  freeSlots.push_back(handle.index);
}

}  // namespace engine
