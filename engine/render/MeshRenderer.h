#pragma once
#include <memory>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/Mesh.h"

namespace engine {

// Draws a mesh with a material at its object's transform; optionally a blob shadow on the ground.
class MeshRenderer final : public Component {
 public:
  const std::shared_ptr<const Mesh>& GetMesh() const { return mesh; }
  void SetMesh(std::shared_ptr<const Mesh> value) { mesh = std::move(value); }

  const Material* CurrentMaterial() const { return material.Current(); }
  const std::shared_ptr<const Material>& SharedMaterial() const { return material.Shared(); }
  void SetSharedMaterial(std::shared_ptr<const Material> value) { material.SetShared(std::move(value)); }
  // This renderer's own material copy; changing it affects no other renderer.
  Material& GetMaterial() { return material.Instance(); }

  bool blobShadow = false;
  float shadowRadius = 0.5f;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(FieldList<MeshRenderer>& f);

 private:
  std::shared_ptr<const Mesh> mesh;
  MaterialSlot material;
};

}  // namespace engine
