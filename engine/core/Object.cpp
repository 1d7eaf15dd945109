#include "engine/core/Object.h"

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/ProgrammerError.h"

namespace engine {

LiveScenes::Entry LiveScenes::entries[LiveScenes::kMaxLive];

namespace {
// Opening and closing only: finding reads the entries' atomics without it.
struct Slots {
  std::mutex lock;
  std::vector<uint32_t> freeSlots;
  uint32_t used = 0;  // entries [0, used) have been opened at least once
  size_t live = 0;
};
Slots& TheSlots() {
  static Slots slots;
  return slots;
}
}  // namespace

Handle LiveScenes::Open(const HandleTable& table) {
  Slots& slots = TheSlots();
  std::lock_guard guard(slots.lock);
  uint32_t index;
  if (!slots.freeSlots.empty()) {
    index = slots.freeSlots.back();
    slots.freeSlots.pop_back();
  } else if (slots.used < kMaxLive) {
    index = slots.used++;
  } else {
    ProgrammerError("LiveScenes: more than " + std::to_string(kMaxLive) + " scenes alive at once");
    return Handle{};
  }
  Entry& entry = entries[index];
  uint32_t generation = entry.generation.load(std::memory_order_relaxed);
  if (generation == 0) generation = 1;  // 0 stays the null handle
  entry.table.store(&table, std::memory_order_relaxed);
  entry.generation.store(generation, std::memory_order_relaxed);
  ++slots.live;
  return Handle{index, generation};
}

void LiveScenes::Close(Handle scene) {
  if (scene.IsNull()) return;
  Slots& slots = TheSlots();
  std::lock_guard guard(slots.lock);
  Entry& entry = entries[scene.index];
  if (entry.generation.load(std::memory_order_relaxed) != scene.generation) return;
  // Every handle of the scene goes stale at once; the next scene in this entry takes the new generation.
  uint32_t next = scene.generation + 1;
  if (next == 0) next = 1;
  entry.generation.store(next, std::memory_order_relaxed);
  entry.table.store(nullptr, std::memory_order_relaxed);
  slots.freeSlots.push_back(scene.index);
  --slots.live;
}

size_t LiveScenes::LiveCount() {
  Slots& slots = TheSlots();
  std::lock_guard guard(slots.lock);
  return slots.live;
}

}  // namespace engine
