#include "engine/render/Ribbon.h"

namespace engine {

void BuildRibbon(const Vec3* facing, Ribbon& out) {
  constexpr float kMerge = 1e-5f;
  std::vector<RibbonPoint>& points = out.points;
  size_t kept = 0;
  for (size_t i = 0; i < points.size(); ++i)
    if (kept == 0 || glm::distance(points[kept - 1].position, points[i].position) > kMerge) points[kept++] = points[i];
  points.resize(kept);
  if (points.size() < 2) return;

  const auto base = static_cast<uint32_t>(out.vertices.size());
  Vec3 lastSide(1, 0, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& p = points[i].position;
    const Vec3& prev = points[i > 0 ? i - 1 : i].position;
    const Vec3& next = points[i + 1 < points.size() ? i + 1 : i].position;
    const Vec3 tangent = glm::normalize(next - prev);
    Vec3 normal = facing ? *facing - p : Vec3(0, 1, 0);
    if (glm::length(normal) < kMerge) normal = Vec3(0, 1, 0);
    Vec3 side = glm::cross(glm::normalize(normal), tangent);
    // Along the view direction the strip has no width to show; keep the previous side.
    side = glm::length(side) > 1e-6f ? glm::normalize(side) : lastSide;
    lastSide = side;
    const float half = points[i].width * 0.5f;
    const Color& color = points[i].color;
    const float u = points[i].u;
    out.vertices.push_back({p - side * half, color, Vec2(u, 0)});
    out.vertices.push_back({p + side * half, color, Vec2(u, 1)});
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    const uint32_t l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
    // side = normal × tangent, so (l0, l1, r0) winds with its normal towards the viewer.
    out.indices.insert(out.indices.end(), {l0, l1, r0, r0, l1, r1});
  }
}

}  // namespace engine
