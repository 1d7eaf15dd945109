#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A small value handle: slot index plus generation; generation 0 is the null handle.
struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool IsNull() const { return generation == 0; }
  bool operator==(const Handle&) const = default;
};

// Values in reusable slots named by handles. A slot's generation moves on when it is freed, so every
// handle that still names the old generation reads as stale from then on. Freeing leaves the value as
// it is (its owner may keep counters across occupants); Add hands the slot back as it was left.
template <class T>
class SlotMap {
 public:
  // A free slot (the last freed first) or a new default one at the end.
  Handle Add() {
    uint32_t index;
    if (!freeSlots.empty()) {
      index = freeSlots.back();
      freeSlots.pop_back();
    } else {
      index = static_cast<uint32_t>(values.size());
      values.emplace_back();
      generations.push_back(1);
    }
    return Handle{index, generations[index]};
  }
  // False for a stale or null handle.
  bool Remove(Handle handle) {
    if (!IsLive(handle)) return false;
    if (++generations[handle.index] == 0) generations[handle.index] = 1;  // 0 stays the null handle
    freeSlots.push_back(handle.index);
    return true;
  }
  bool IsLive(Handle handle) const {
    return handle.index < values.size() && handle.generation != 0 && generations[handle.index] == handle.generation;
  }
  uint32_t Generation(uint32_t index) const { return generations[index]; }
  // With every slot free: Add hands them out from index 0 up, as a new map would (what is numbered by
  // index, such as seeds, repeats), while the generations keep their count.
  void RestartFreeOrder() {
    freeSlots.resize(values.size());
    for (size_t i = 0; i < freeSlots.size(); ++i) freeSlots[i] = static_cast<uint32_t>(freeSlots.size() - 1 - i);
  }

  // By index, live or free: for owners that walk every slot.
  T& operator[](size_t index) { return values[index]; }
  const T& operator[](size_t index) const { return values[index]; }
  size_t size() const { return values.size(); }
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  size_t LiveCount() const { return values.size() - freeSlots.size(); }

 private:
  std::vector<T> values;
  std::vector<uint32_t> generations;
  std::vector<uint32_t> freeSlots;
};

}  // namespace engine
