/*
 * Turns described primitives into flat-shaded triangles, and JSON mesh assets into such
 * primitives. LoadMeshAsset fetches the JSON and hands it to ReadMesh, which reads it into
 * records, checks the values and passes a PrimitiveDesc per part to Mesh::AddPrimitive. That
 * builds faces in the primitive's own space, moves them to mesh space and sends them to
 * AddPolygon, which appends vertices and indices and grows the bounds. The range checks live in
 * ReadMesh, so code that calls AddPrimitive directly must bring sensible sizes itself.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <optional>

#include "engine/assets/ResourceStore.h"
#include "engine/render/RenderFields.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Fewer than 3 points enclose no area, so 0, 1, 2 and negative counts all select the fallback.
int SegmentsOr(int segments, int fallback) { return segments >= 3 ? segments : fallback; }

// Points of a horizontal ring at height y with radii rx, rz; counter-clockwise seen from +y.
std::vector<Vec3> Ring(int n, float rx, float rz, float y) {
  std::vector<Vec3> ring(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Dividing by n, not n - 1, keeps the last point one step short of the first; callers close
    // the ring with (i + 1) % n.
    const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    ring[static_cast<size_t>(i)] = Vec3(std::cos(a) * rx, y, std::sin(a) * rz);
  }
  return ring;
}

// The list must not be empty, since the sum is divided by its size.
Vec3 Centroid(const std::vector<Vec3>& points) {
  Vec3 c(0);
  for (const auto& p : points) c += p;
  return c / static_cast<float>(points.size());
}

}  // namespace

Mesh::Mesh(std::vector<MeshVertex> v, std::vector<uint32_t> i) : vertices(std::move(v)), indices(std::move(i)) {
  // Starting from a real vertex keeps the origin out of the bounds; without vertices both corners
  // stay at 0.
  if (!vertices.empty()) boundsMin = boundsMax = vertices.front().position;
  for (const auto& vertex : vertices) {
    boundsMin = glm::min(boundsMin, vertex.position);
    boundsMax = glm::max(boundsMax, vertex.position);
  }
}

// Appends one planar, convex face as a triangle fan. The points may come in either winding:
// outwardHint only has to lie on the outer side of the face's plane, and the order is reversed
// when the computed normal disagrees with it.
void Mesh::AddPolygon(const std::vector<Vec3>& points, const Vec3& outwardHint, const Color& color, float plain) {
  // Newell's normal is robust for any planar polygon, whatever its first vertices.
  Vec3 n(0);
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3& a = points[i];
    const Vec3& b = points[(i + 1) % points.size()];
    n += Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  const float length = glm::length(n);
  if (points.size() < 3 || length < 1e-12f) return;  // degenerate faces add nothing
  n /= length;
  const bool flip = glm::dot(n, outwardHint) < 0;
  if (flip) n = -n;
  // Taken before the loop adds anything, because the first vertex must replace the default bounds.
  // Otherwise a box spanning 5 to 6 in x would report a minimum of 0.
  const bool first = vertices.empty();
  const auto base = static_cast<uint32_t>(vertices.size());
  for (size_t i = 0; i < points.size(); ++i) {
    // Reading the points backwards turns the winding along with the negated normal, so the two
    // still agree.
    const Vec3& p = points[flip ? points.size() - 1 - i : i];
    vertices.push_back({p, n, color, Vec2(p.x, p.z), plain});
    if (first && i == 0) boundsMin = boundsMax = p;
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
  }
  // A fan around the first point: 4 points give (0,1,2) and (0,2,3), offset by base, and n points
  // give n - 2 triangles.
  for (uint32_t i = 1; i + 1 < points.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

void Mesh::AddPrimitive(const PrimitiveDesc& d) {
  // The rotation applies first, so a part turns about its own centre and is then moved into place.
  const Mat4 pose = glm::translate(Mat4(1.0f), d.position) * glm::toMat4(d.rotation);
  const Vec3 h = d.size * 0.5f;
  // Faces are built in the primitive's space; outward is judged from its centre (all are convex,
  // the plane aside), then everything moves to the mesh's space.
  auto emit = [&](std::vector<Vec3> points, std::optional<Vec3> outward = std::nullopt) {
    const Vec3 centre = Vec3(pose * Vec4(0, 0, 0, 1));
    for (auto& p : points) p = Vec3(pose * Vec4(p, 1));
    // The given outward direction uses w = 0, so it is rotated but not translated. Without one,
    // the line from the primitive's centre to the face's centroid serves. Flat shapes must pass a
    // direction, because their centroid can coincide with the centre and leave no usable hint.
    const Vec3 hint = outward ? Vec3(pose * Vec4(*outward, 0)) : Centroid(points) - centre;
    AddPolygon(points, hint, d.color, d.plain ? 1.0f : 0.0f);
  };
  // Bands between horizontal rings (from bottom to top); a ring of radius 0 is a pole.
  auto bands = [&](const std::vector<std::vector<Vec3>>& rings) {
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
      const auto& lo = rings[r];
      const auto& hi = rings[r + 1];
      const size_t n = lo.size();
      for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        std::vector<Vec3> face;
        face.push_back(lo[i]);
        // Where neighbouring points of a ring (nearly) coincide, as at a pole, one of them is left
        // out and the quad becomes a triangle. Both rings must have the same number of points.
        if (glm::distance(lo[i], lo[j]) > 1e-7f) face.push_back(lo[j]);
        face.push_back(hi[j]);
        if (glm::distance(hi[i], hi[j]) > 1e-7f) face.push_back(hi[i]);
        emit(face);
      }
    }
  };

  switch (d.primitive) {
    case Primitive::Box: {
      for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
          // u and v are the two axes that span the face: for axis 1 (y) they are 2 (z) and 0 (x).
          // The corner tables walk around the rectangle, and AddPolygon settles the winding for
          // either sign.
          const int u = (axis + 1) % 3, v = (axis + 2) % 3;
          std::vector<Vec3> face(4);
          const float du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
          for (int k = 0; k < 4; ++k) {
            face[static_cast<size_t>(k)][axis] = sign * h[axis];
            face[static_cast<size_t>(k)][u] = du[k] * h[u];
            face[static_cast<size_t>(k)][v] = dv[k] * h[v];
          }
          emit(face);
        }
      }
      break;
    }
    case Primitive::Plane:
      emit({Vec3(-h.x, 0, -h.z), Vec3(h.x, 0, -h.z), Vec3(h.x, 0, h.z), Vec3(-h.x, 0, h.z)}, Vec3(0, 1, 0));
      break;
    case Primitive::Disc: {
      const int n = SegmentsOr(d.segments, 24);
      const auto rim = Ring(n, h.x, h.z, 0);
      // Without a hole the whole rim is one polygon: 24 segments make 22 triangles. With a hole
      // there is one quad per segment, so 48 triangles.
      if (d.inner <= 0) {
        emit(rim, Vec3(0, 1, 0));
        break;
      }
      const auto hole = Ring(n, h.x * d.inner, h.z * d.inner, 0);
      for (size_t i = 0; i < rim.size(); ++i) {
        const size_t j = (i + 1) % rim.size();
        emit({hole[i], rim[i], rim[j], hole[j]}, Vec3(0, 1, 0));
      }
      break;
    }
    case Primitive::Cylinder: {
      const int n = SegmentsOr(d.segments, 12);
      const auto bottom = Ring(n, h.x, h.z, -h.y), top = Ring(n, h.x, h.z, h.y);
      // The caps are separate polygons with their own vertices, which keeps the edge between side
      // and cap hard. With 12 segments the side gives 24 triangles and each cap 10.
      bands({bottom, top});
      emit(bottom);
      emit(top);
      break;
    }
    case Primitive::Cone: {
      const int n = SegmentsOr(d.segments, 12);
      const auto bottom = Ring(n, h.x, h.z, -h.y);
      // The tip is a ring of n identical points, so bands can pair it with the base and emit one
      // triangle per segment.
      bands({bottom, std::vector<Vec3>(static_cast<size_t>(n), Vec3(0, h.y, 0))});
      emit(bottom);
      break;
    }
    case Primitive::Sphere:
    case Primitive::Capsule: {
      const int n = SegmentsOr(d.segments, 12);
      // A capsule is two half spheres of radius x/2 (height-wise) joined by a cylinder.
      const bool capsule = d.primitive == Primitive::Capsule;
      // Size (1, 2, 1) gives h = (0.5, 1, 0.5), so ry = 0.5 and half = 0.5: the half spheres are
      // centred at y = -0.5 and 0.5 and the ends reach -1 and 1. When the height is less than the
      // x diameter, ry shrinks to h.y and the ends are flattened to fit.
      const float ry = capsule ? std::min(h.x, h.y) : h.y;
      const float half = capsule ? std::max(0.0f, h.y - ry) : 0.0f;
      const int latitudes = capsule ? 3 : std::max(3, n / 2);  // rings per half sphere (capsule) or in all
      std::vector<std::vector<Vec3>> rings;
      if (capsule) {
        for (int k = 0; k <= latitudes; ++k) {
          const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(k) / static_cast<float>(latitudes);
          rings.push_back(Ring(n, std::cos(a) * h.x, std::cos(a) * h.z, std::sin(a) * ry - half));
        }
        for (int k = 0; k <= latitudes; ++k) {
          const float a = (kPi / 2) * static_cast<float>(k) / static_cast<float>(latitudes);
          rings.push_back(Ring(n, std::cos(a) * h.x, std::cos(a) * h.z, std::sin(a) * ry + half));
        }
        // Index latitudes is the last ring of the lower half. Keeping it beside the upper half's
        // first ring would only form a band of no height.
        if (half <= 0) rings.erase(rings.begin() + latitudes);  // the two equators coincide
      } else {
        // With 12 segments there are 6 latitudes and so 7 rings, the first and last being the
        // poles.
        for (int k = 0; k <= latitudes; ++k) {
          const float a = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(latitudes);
          rings.push_back(Ring(n, std::cos(a) * h.x, std::cos(a) * h.z, std::sin(a) * ry));
        }
      }
      bands(rings);
      break;
    }
  }
}

Mesh Mesh::FromPrimitive(const PrimitiveDesc& desc) {
  Mesh mesh;
  mesh.AddPrimitive(desc);
  return mesh;
}

// The match is exact and case-sensitive, and out is left untouched when no name fits.
bool ParsePrimitive(std::string_view name, Primitive& out) {
  static constexpr std::pair<std::string_view, Primitive> kNames[] = {
      {"box", Primitive::Box},         {"cylinder", Primitive::Cylinder}, {"cone", Primitive::Cone},
      {"sphere", Primitive::Sphere},   {"capsule", Primitive::Capsule},   {"plane", Primitive::Plane},
      {"disc", Primitive::Disc}};
  for (const auto& [n, p] : kNames)
    if (n == name) {
      out = p;
      return true;
    }
  return false;
}

namespace {

// A part as authored: the primitive is still text and the rotation three Euler angles, which
// ReadMesh converts for PrimitiveDesc. The other defaults equal those of PrimitiveDesc, so keep
// the two in step.
struct PartRecord {
  std::string primitive;
  Vec3 size{1, 1, 1};
  Vec3 position{0, 0, 0};
  Vec3 rotation{0, 0, 0};
  Color color{1, 1, 1, 1};
  int segments = 0;
  float inner = 0;
  bool plain = false;
  static void Reflect(FieldList<PartRecord>& f) {
    f.Add("primitive", &PartRecord::primitive)
        .Add("size", &PartRecord::size)
        .Add("position", &PartRecord::position)
        .Add("rotation", &PartRecord::rotation)
        .Add("color", &PartRecord::color)
        .Add("segments", &PartRecord::segments)
        .Add("inner", &PartRecord::inner)
        .Add("plain", &PartRecord::plain);
  }
};

struct MeshRecord {
  std::vector<PartRecord> parts;
  static void Reflect(FieldList<MeshRecord>& f) { f.Add("parts", &MeshRecord::parts); }
};

// The error text in ReadMesh spells this number out, so change both together.
constexpr float kMaxExtent = 10000;

}  // namespace

// Builds the mesh part by part but hands it out only if all parts pass; a fault in a later part
// discards the geometry already added.
std::shared_ptr<const Mesh> ReadMesh(const Json& json, const std::string& file) {
  ReadContext ctx(file);
  MeshRecord record;
  if (!json.is_object() || !json.contains("parts")) {
    auto scope = ctx.Push("parts");
    ctx.Error("a mesh needs a \"parts\" array");
    return nullptr;
  }
  bool ok = ReadRecord(json, record, ctx);
  auto parts = ctx.Push("parts");
  if (ok && record.parts.empty()) {
    ctx.Error("a mesh needs at least one part");
    return nullptr;
  }
  Mesh mesh;
  for (size_t i = 0; i < record.parts.size() && ok; ++i) {
    const PartRecord& part = record.parts[i];
    auto item = ctx.Push(i);
    PrimitiveDesc desc;
    // The raw JSON is asked because an absent key and an empty name look the same in the record,
    // and each deserves its own message.
    if (!json["parts"][i].contains("primitive")) {
      auto key = ctx.Push("primitive");
      ctx.Error("missing; expected one of box, cylinder, cone, sphere, capsule, plane, disc");
      ok = false;
      break;
    }
    if (!ParsePrimitive(part.primitive, desc.primitive)) {
      auto key = ctx.Push("primitive");
      ctx.Error("unknown primitive \"" + part.primitive + "\"; expected one of box, cylinder, cone, sphere, capsule, plane, disc");
      ok = false;
      break;
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Plane and disc lie flat and never use their height, so its value is not checked.
      if ((desc.primitive == Primitive::Plane || desc.primitive == Primitive::Disc) && axis == 1) continue;
      // Written as a negated comparison so that NaN is refused as well.
      if (!(part.size[axis] > 0) || part.size[axis] > kMaxExtent) {
        auto key = ctx.Push("size");
        auto index = ctx.Push(static_cast<size_t>(axis));
        ctx.Error("size must be greater than 0 and at most 10000");
        ok = false;
      }
    }
    for (int c = 0; c < 4; ++c) {
      if (part.color[c] < 0 || part.color[c] > 1) {
        auto key = ctx.Push("color");
        auto index = ctx.Push(static_cast<size_t>(c));
        ctx.Error("colour components must be between 0 and 1");
        ok = false;
      }
    }
    if (part.segments != 0 && (part.segments < 3 || part.segments > 64)) {
      auto key = ctx.Push("segments");
      ctx.Error("segments must be 0 (default) or between 3 and 64");
      ok = false;
    }
    // At 1 the hole would meet the rim and leave faces without area.
    if (!(part.inner >= 0 && part.inner < 1)) {
      auto key = ctx.Push("inner");
      ctx.Error("inner must be at least 0 and below 1 (a fraction of the radius)");
      ok = false;
    }
    // Stopping only here lets a part with both a bad size and a bad inner report the two together.
    if (!ok) break;
    desc.size = part.size;
    desc.position = part.position;
    desc.rotation = EulerToQuat(part.rotation);
    desc.color = part.color;
    desc.segments = part.segments;
    desc.inner = part.inner;
    desc.plain = part.plain;
    mesh.AddPrimitive(desc);
  }
  if (!ok) return nullptr;
  return std::make_shared<const Mesh>(std::move(mesh));
}

std::shared_ptr<const Mesh> LoadMeshAsset(ResourceStore& store, const std::string& path) {
  ReadContext ctx(path, &store);
  Json json;
  // This context serves the loading of the JSON; ReadMesh opens its own from the same path.
  if (!LoadRecordJson(store, path, json, ctx)) return nullptr;
  return ReadMesh(json, path);
}

}  // namespace engine
