/*
 * Folds a scene into one 64-bit number: the object tree depth first from each root, then the
 * buildings, then the clock and the random generator. All of it runs through a single FNV-1a
 * value, so the result depends on the order of the feeds as well as on the data. Changing what is
 * fed, or when, gives hashes that no longer compare with earlier ones.
 */
#include "apps/harness/StateHash.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/config/PlayerMaterialSettings.h"
#include "game/players/PlayerController.h"

namespace game {
namespace {

// FNV-1a, 64 bits: fixed by definition, so a hash can be compared across builds and machines.
class Fnv {
 public:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001b3ULL;
  }
  void Text(std::string_view s) {
    // The length goes in first to mark the border between texts: "ab" then "c" differs from "a"
    // then "bc".
    U64(s.size());
    Bytes(s.data(), s.size());
  }
  void U64(uint64_t v) { Bytes(&v, sizeof v); }
  // The bits of each value, as std::bit_cast would give them (the browser's library lacks it).
  void Floats(const float* f, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      uint32_t bits;
      std::memcpy(&bits, &f[i], sizeof bits);
      U64(bits);
    }
  }
  void Double(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    U64(bits);
  }
  uint64_t Value() const { return value; }

 private:
  uint64_t value = 0xcbf29ce484222325ULL;
};

void HashTree(const engine::Transform& t, Fnv& h) {
  const engine::SceneObject& object = t.GetSceneObject();
  h.Text(object.Name());
  h.U64(object.ActiveInHierarchy());
  // Reads x, y and z as three floats in a row, so the vector must hold them in that order without
  // gaps.
  h.Floats(&t.LocalPosition().x, 3);
  const engine::Quat& q = t.LocalRotation();
  const float rotation[] = {q.x, q.y, q.z, q.w};
  h.Floats(rotation, 4);
  h.Floats(&t.LocalScale().x, 3);
  // The count fixes the shape of the tree: a child and a sibling with equal data hash differently.
  h.U64(t.Children().size());
  for (const engine::Transform* child : t.Children()) HashTree(*child, h);
}

}  // namespace

uint64_t StateHash(engine::Scene& scene) {
  Fnv h;
  for (const engine::Transform* root : scene.Roots()) HashTree(*root, h);
  for (const Building* b : scene.FindComponents<Building>(true)) {
    const PlayerController* owner = b->Owner();
    const auto* colours = owner ? owner->PlayerMaterialsData() : nullptr;
    // Shifted up by one, so colour 0 gives 1 and stays apart from "no owner or no colours", which
    // gives 0.
    h.U64(colours ? static_cast<uint64_t>(colours->color) + 1 : 0);
    h.U64(static_cast<uint64_t>(b->Level()));
    h.U64(static_cast<uint64_t>(b->GetStage()));
    h.U64(b->GetWayMap().size());
  }
  h.Double(scene.GetTime().time);
  h.U64(scene.GetRandom().Fingerprint());
  return h.Value();
}

std::string StateHashText(uint64_t hash) {
  // Sixteen digits and the closing null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace game
