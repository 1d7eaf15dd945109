#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RibbonVertex {
  Vec3 position{0, 0, 0};
  Color color{1, 1, 1, 1};
  Vec2 uv{0, 0};
};

// A strip of quads along a polyline: what lines and trails are drawn as (GL line widths beyond 1 are
// not guaranteed, so lines are triangles).
struct RibbonPoint {
  Vec3 position{0, 0, 0};
  float width = 1;
  Color color{1, 1, 1, 1};
  float u = 0;  // texture coordinate along the strip
};

struct Ribbon {
  std::vector<RibbonVertex> vertices;
  std::vector<uint32_t> indices;
  // Where a renderer lays out its points for BuildRibbon: kept with the ribbon, so that a frame's strips
  // reuse one list's storage.
  std::vector<RibbonPoint> points;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

// Appends the strip through out.points (consecutive points merged there in place). With facing null the strip lies flat, facing +y (lines on the
// ground); otherwise each quad turns towards the point facing (a camera position). Consecutive points
// closer than 1e-5 are merged; fewer than two distinct points add nothing. Triangles face the viewer:
// cross(b - a, c - a) points to +y or towards facing. v is 0 on the left edge and 1 on the right.
void BuildRibbon(const Vec3* facing, Ribbon& out);

}  // namespace engine
