#pragma once
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/Ribbon.h"

namespace engine {

// A line strip drawn as a flat ribbon lying on the ground (facing +y). The texture repeats once per
// width along the line (u = distance / width), so an offset of -0.5 t scrolls half a tile a second
// from point 0 towards the last point.
class LineRenderer final : public Component {
 public:
  LineRenderer() : positions(2, Vec3(0)) {}

  int PositionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count);
  // Out-of-range indices are ignored (read as the origin) with an error.
  void SetPosition(int index, const Vec3& position);
  Vec3 GetPosition(int index) const;
  const std::vector<Vec3>& Positions() const { return positions; }

  float width = 0.5f;
  Color color{1, 1, 1, 1};
  // Points are in world space; otherwise in the object's local space.
  bool useWorldSpace = true;

  const Material* CurrentMaterial() const { return material.Current(); }
  void SetSharedMaterial(std::shared_ptr<const Material> value) { material.SetShared(std::move(value)); }
  Material& GetMaterial() { return material.Instance(); }

  // Appends the ribbon in world space.
  void BuildGeometry(Ribbon& out) const;

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(FieldList<LineRenderer>& f);

 private:
  std::vector<Vec3> positions;
  MaterialSlot material;
};

}  // namespace engine
