#pragma once
#include <deque>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/render/MaterialSlot.h"
#include "engine/render/Ribbon.h"

namespace engine {

// A ribbon behind a moving object: a point is dropped whenever the object has moved minVertexDistance
// from the last one, and each point lives for `time` seconds. Width and colour run from the start
// values at the object to the end values at the oldest end. It simulates headless too.
class TrailRenderer final : public Component {
 public:
  struct Point {
    Vec3 position{0, 0, 0};
    double birth = 0;  // game time it was dropped
  };

  float time = 0.5f;
  float startWidth = 0.2f;
  float endWidth = 0.0f;
  float minVertexDistance = 0.1f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};
  bool emitting = true;

  // Points from the oldest to the newest, object position excluded.
  const std::deque<Point>& Points() const { return points; }
  // Seconds since the point was dropped.
  float AgeOf(const Point& point) const;
  void Clear() { points.clear(); }

  const Material* CurrentMaterial() const { return material.Current(); }
  void SetSharedMaterial(std::shared_ptr<const Material> value) { material.SetShared(std::move(value)); }
  Material& GetMaterial() { return material.Instance(); }

  // Appends the ribbon in world space, turned towards viewPosition.
  void BuildGeometry(const Vec3& viewPosition, Ribbon& out) const;

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  static void Reflect(FieldList<TrailRenderer>& f);

 private:
  double Now() const;

  std::deque<Point> points;
  MaterialSlot material;
};

}  // namespace engine
