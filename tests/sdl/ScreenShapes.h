#pragma once
// Shapes on the drawn window's screen (pixels, y up): boxes, convex polygons and a building as drawn, for
// tests that judge what covers what.
#include <algorithm>
#include <string>
#include <vector>

#include "WindowedGame.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/buildings/Building.h"

namespace testutil {

using engine::Vec2;

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(Vec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  bool Empty() const { return x1 < x0; }
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  std::string Str() const {
    return "[" + std::to_string(int(x0)) + "," + std::to_string(int(y0)) + " .. " + std::to_string(int(x1)) + "," +
           std::to_string(int(y1)) + "]";
  }
};

using Polygon = std::vector<Vec2>;

inline float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex hull (counter-clockwise) of a point set.
inline Polygon Hull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  Polygon h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

// Separating axes: the box's two and the polygon's edge normals.
inline bool Overlaps(const Box& b, const Polygon& poly) {
  if (poly.size() < 3) return false;
  Box pb;
  for (Vec2 v : poly) pb.Add(v);
  if (!b.Overlaps(pb)) return false;
  const Vec2 corners[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec2 a = poly[i], c = poly[(i + 1) % poly.size()];
    const Vec2 n(c.y - a.y, a.x - c.x);  // outward for a counter-clockwise polygon
    const float edge = glm::dot(n, a);
    bool allOutside = true;
    for (Vec2 q : corners) allOutside = allOutside && glm::dot(n, q) >= edge;
    if (allOutside) return false;
  }
  return true;
}

// A building as drawn: the screen triangles of its shown meshes (the tower's ring is not the
// building) and the box around them all.
struct Drawn {
  std::vector<Polygon> parts;
  Box box;
};

inline bool UnderRing(const engine::Transform* t) {
  for (; t; t = t->Parent())
    if (t->GetSceneObject().Name() == "TowerRadius") return true;
  return false;
}

inline Drawn DrawnBuilding(WindowedGame& game, const game::Building& building) {
  Drawn d;
  for (const auto* r : building.GetSceneObject().GetComponentsInChildren<engine::MeshRenderer>()) {
    if (!r->GetMesh() || UnderRing(&r->GetTransform())) continue;
    const engine::Mat4& m = r->GetTransform().LocalToWorld();
    std::vector<Vec2> screen;
    for (const engine::MeshVertex& v : r->GetMesh()->Vertices()) {
      screen.push_back(game.Screen(engine::Vec3(m * engine::Vec4(v.position, 1))));
      d.box.Add(screen.back());
    }
    const auto& index = r->GetMesh()->Indices();
    for (size_t i = 0; i + 2 < index.size(); i += 3) {
      Polygon tri = Hull({screen[index[i]], screen[index[i + 1]], screen[index[i + 2]]});
      if (tri.size() == 3) d.parts.push_back(std::move(tri));
    }
  }
  return d;
}

// The screen box of a widget.
inline Box BoxOf(const engine::SceneObject& widget) {
  engine::Vec3 c[4];
  engine::RectOf(widget)->GetWorldCorners(c);
  Box b;
  for (const auto& v : c) b.Add(Vec2(v));
  return b;
}

}  // namespace testutil
