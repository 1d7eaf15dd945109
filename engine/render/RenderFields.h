#pragma once
// Render assets read from JSON, and how templates author a renderer's material. Included by the
// sources that read them.
#include <memory>
#include <string>

#include "engine/assets/JsonFields.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/Mesh.h"

namespace engine {

// A material and a mesh from parsed JSON, read as LoadMaterialAsset and LoadMeshAsset read theirs (file
// names the source in messages).
std::shared_ptr<const Material> ReadMaterial(const Json& json, const std::string& file, ResourceStore* store);
std::shared_ptr<const Mesh> ReadMesh(const Json& json, const std::string& file);

// Authored as the material asset's resource path.
template <>
struct FieldCodec<MaterialSlot> {
  static bool Read(const Json& j, MaterialSlot& out, ReadContext& ctx) {
    std::shared_ptr<const Material> shared;
    if (!FieldCodec<std::shared_ptr<const Material>>::Read(j, shared, ctx)) return false;
    out.SetShared(std::move(shared));
    return true;
  }
};

}  // namespace engine
