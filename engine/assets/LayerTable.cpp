/*
 * Maps layer names to indices through a fixed array in which an empty string marks a free slot.
 * Slots are never cleared, so an index stays valid once given out.
 */
#include "engine/assets/LayerTable.h"

namespace engine {

LayerTable::LayerTable() { names[0] = "Default"; }

std::optional<int> LayerTable::NameToLayer(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  for (int i = 0; i < kMaxLayers; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return std::nullopt;
}

const std::string& LayerTable::LayerToName(int layer) const {
  static const std::string none;
  if (layer < 0 || layer >= kMaxLayers) return none;
  return names[static_cast<size_t>(layer)];
}

std::optional<int> LayerTable::Add(std::string_view name) {
  // A known name gives back its index and takes no slot: adding "Default" returns 0.
  if (auto existing = NameToLayer(name)) return existing;
  for (int i = 0; i < kMaxLayers; ++i) {
    if (names[static_cast<size_t>(i)].empty()) {
      names[static_cast<size_t>(i)] = std::string(name);
      return i;
    }
  }
  return std::nullopt;
}

int LayerTable::Count() const {
  int n = 0;
  for (const auto& name : names)
    if (!name.empty()) ++n;
  return n;
}

}  // namespace engine
