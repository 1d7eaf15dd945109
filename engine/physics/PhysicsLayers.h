#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "engine/assets/LayerTable.h"

namespace engine {

class ResourceStore;

// Layers that fit in Bullet's 32-bit filter words above its six built-in filter bits.
inline constexpr int kPhysicsLayerCount = 26;

// A set of physics layers, as ray casts and queries take it.
struct LayerMask {
  uint32_t bits = 0;

  static LayerMask All() { return {(1u << kPhysicsLayerCount) - 1u}; }
  static LayerMask Of(int layer) {
    return layer >= 0 && layer < kPhysicsLayerCount ? LayerMask{1u << layer} : LayerMask{};
  }
  // Mask of the named layers; every unknown name is reported with Log::Error and left out.
  static LayerMask FromNames(const LayerTable& table, std::initializer_list<std::string_view> names);
  bool Contains(int layer) const { return layer >= 0 && layer < kPhysicsLayerCount && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};

// Which pairs of layers may touch: symmetric, everything collides unless ignored.
class LayerMatrix {
 public:
  LayerMatrix() { rows.fill(LayerMask::All().bits); }
  void SetCollides(int a, int b, bool collide);
  // Layers that a collider on this layer touches.
  LayerMask MaskOf(int layer) const { return {rows[Index(layer)]}; }

 private:
  static size_t Index(int layer) {
    return static_cast<size_t>(layer >= 0 && layer < kPhysicsLayerCount ? layer : 0);
  }
  std::array<uint32_t, kPhysicsLayerCount> rows{};
};

// Layer names and matrix of a project.
struct PhysicsSettings {
  LayerTable layers;
  LayerMatrix matrix;
};

// Reads the names (already in store.Layers()) and the "ignore" pairs of "Settings/PhysicsLayers":
// {"layers": [names...], "ignore": [["A","B"], ...]}. Bad entries are reported and skipped.
PhysicsSettings LoadPhysicsSettings(ResourceStore& store);
// Same from a parsed JSON text; where names the file in error messages.
PhysicsSettings ParsePhysicsSettings(std::string_view jsonText, std::string_view where);

}  // namespace engine
