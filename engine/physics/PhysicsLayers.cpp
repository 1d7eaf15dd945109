/*
 * Turns layer names into bit masks and builds the project's layer names and collision matrix from
 * JSON settings. Both entry points fill the layer table first, then run the ignore pairs through
 * it to clear bits in the matrix, and last report named layers that have no bit. Bad input is
 * logged and passed over, so a caller gets a usable result even from broken text.
 */
#include "engine/physics/PhysicsLayers.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"

namespace engine {

LayerMask LayerMask::FromNames(const LayerTable& table, std::initializer_list<std::string_view> names) {
  LayerMask mask;
  for (std::string_view name : names) {
    const auto layer = table.NameToLayer(name);
    // A name the table knows at index 26 or above has no bit in the mask, so it is reported and
    // left out just like an unknown one.
    if (!layer || *layer >= kPhysicsLayerCount) {
      Log::Error("LayerMask: unknown physics layer \"" + std::string(name) + "\"");
      continue;
    }
    mask.bits |= 1u << *layer;
  }
  return mask;
}

// Writes both rows so the matrix stays symmetric: ignoring 2 and 5 clears bit 5 in row 2 and bit 2
// in row 5. An index out of range changes nothing.
void LayerMatrix::SetCollides(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kPhysicsLayerCount || b >= kPhysicsLayerCount) return;
  const auto ia = static_cast<size_t>(a), ib = static_cast<size_t>(b);
  if (collide) {
    rows[ia] |= 1u << b;
    rows[ib] |= 1u << a;
  } else {
    rows[ia] &= ~(1u << b);
    rows[ib] &= ~(1u << a);
  }
}

namespace {

// Needs out.layers filled beforehand, since names are resolved through it. Without an "ignore" key
// the matrix stays as it was.
void ReadIgnore(const nlohmann::json& json, const std::string& where, PhysicsSettings& out) {
  if (!json.contains("ignore")) return;
  const auto& ignore = json["ignore"];
  if (!ignore.is_array()) {
    Log::Error(where + ": ignore: expected an array of [\"A\", \"B\"] pairs");
    return;
  }
  for (size_t i = 0; i < ignore.size(); ++i) {
    const std::string key = where + ": ignore[" + std::to_string(i) + "]";
    const auto& pair = ignore[i];
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      Log::Error(key + ": expected a pair of layer names");
      continue;
    }
    const auto a = out.layers.NameToLayer(pair[0].get<std::string>());
    const auto b = out.layers.NameToLayer(pair[1].get<std::string>());
    if (!a || !b) {
      // Names the first of the two that failed; when both are unknown, only pair[0] is reported.
      Log::Error(key + ": unknown physics layer \"" + pair[a ? 1 : 0].get<std::string>() + "\"");
      continue;
    }
    out.matrix.SetCollides(*a, *b, false);
  }
}

void WarnBeyondBits(const PhysicsSettings& settings, const std::string& where) {
  for (int i = kPhysicsLayerCount; i < LayerTable::kMaxLayers; ++i)
    if (!settings.layers.LayerToName(i).empty())
      Log::Error(where + ": layers[" + std::to_string(i) + "]: only " + std::to_string(kPhysicsLayerCount) +
                 " physics layers are supported; \"" + settings.layers.LayerToName(i) + "\" collides with nothing");
}

}  // namespace

PhysicsSettings ParsePhysicsSettings(std::string_view jsonText, std::string_view whereIn) {
  PhysicsSettings out;
  const std::string where(whereIn);
  // With exceptions turned off, malformed text gives a discarded value, which the next check
  // catches before any key is read.
  const auto json = nlohmann::json::parse(jsonText, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("layers") || !json["layers"].is_array()) {
    Log::Error(where + ": layers: expected an object with a \"layers\" array of names");
    return out;
  }
  const auto& names = json["layers"];
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].is_string() || names[i].get<std::string>().empty()) {
      Log::Error(where + ": layers[" + std::to_string(i) + "]: expected a layer name");
      continue;
    }
    if (!out.layers.Add(names[i].get<std::string>()))
      Log::Error(where + ": layers[" + std::to_string(i) + "]: more than 32 layers");
  }
  ReadIgnore(json, where, out);
  WarnBeyondBits(out, where);
  return out;
}

PhysicsSettings LoadPhysicsSettings(ResourceStore& store) {
  PhysicsSettings out;
  out.layers = store.Layers();
  const std::string where = "Settings/PhysicsLayers";
  const auto text = store.LoadText(where);
  // Without the text, the result keeps the store's names and a matrix where everything collides.
  if (!text) return out;
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return out;  // the store reported it already
  ReadIgnore(json, where, out);
  WarnBeyondBits(out, where);
  return out;
}

}  // namespace engine
