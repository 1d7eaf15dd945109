#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Up to 32 named physics layers. Layer 0 is "Default".
class LayerTable {
 public:
  static constexpr int kMaxLayers = 32;
  LayerTable();

  // Index of the named layer, or nothing for an unknown name.
  std::optional<int> NameToLayer(std::string_view name) const;
  const std::string& LayerToName(int layer) const;
  // Adds a name in the first free slot; returns its index, or nothing when the table is full.
  std::optional<int> Add(std::string_view name);
  int Count() const;

 private:
  std::array<std::string, kMaxLayers> names;
};

}  // namespace engine
