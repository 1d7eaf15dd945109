#pragma once
#include <memory>

#include "engine/assets/Reflect.h"
#include "engine/render/Material.h"

namespace engine {

// A renderer's material: the shared asset until something changes it at run time, then the renderer's
// own copy (so tinting one object never tints the others that share the asset).
class MaterialSlot {
 public:
  const Material* Current() const { return current.get(); }
  const std::shared_ptr<const Material>& Shared() const { return current; }
  // Swaps in another material (an asset, usually); a copy made earlier is dropped.
  void SetShared(std::shared_ptr<const Material> material) {
    current = std::move(material);
    own.reset();
  }
  // The renderer's own copy, made on first use from the current material (or a default one).
  Material& Instance() {
    if (!own) {
      own = current ? std::make_shared<Material>(*current) : std::make_shared<Material>();
      current = own;
    }
    return *own;
  }
  bool HasInstance() const { return own != nullptr; }

 private:
  std::shared_ptr<const Material> current;
  std::shared_ptr<Material> own;
};

// Authored as the material asset's resource path (RenderFields.h).
template <>
struct FieldCodec<MaterialSlot>;

}  // namespace engine
