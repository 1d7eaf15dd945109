#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class ResourceStore;

struct MeshVertex {
  Vec3 position{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Color color{1, 1, 1, 1};
  Vec2 uv{0, 0};
  // 1: the vertex keeps its own colour whatever the material's colour (stone, wood, windows on a building
  // painted in its owner's colour); 0: the material's colour multiplies it.
  float plain = 0;
};

enum class Primitive { Box, Cylinder, Cone, Sphere, Capsule, Plane, Disc };

// One primitive of a mesh, in the mesh's local space. Sizes are full extents: a box's edges; a
// cylinder's, cone's or capsule's diameters in x and z and height in y; a sphere's diameters; a plane's
// x and z edges (it lies at y = 0 and faces +y); a disc's diameters in x and z (flat at y = 0, facing +y;
// inner > 0 cuts a hole of that fraction of the radius, making a ring). Round primitives use segments
// around y (0: default). A plain part keeps its colour under any material (see MeshVertex::plain).
struct PrimitiveDesc {
  Primitive primitive = Primitive::Box;
  Vec3 size{1, 1, 1};
  Vec3 position{0, 0, 0};
  Quat rotation{1, 0, 0, 0};
  Color color{1, 1, 1, 1};
  int segments = 0;
  float inner = 0;
  bool plain = false;
};

// Flat-shaded triangle geometry: every face has its own vertices carrying the face normal, so the
// low-poly look needs no smoothing groups. Triangles wind so that cross(b - a, c - a) points outward.
class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

  const std::vector<MeshVertex>& Vertices() const { return vertices; }
  const std::vector<uint32_t>& Indices() const { return indices; }
  size_t TriangleCount() const { return indices.size() / 3; }
  const Vec3& BoundsMin() const { return boundsMin; }
  const Vec3& BoundsMax() const { return boundsMax; }
  bool Empty() const { return indices.empty(); }

  // Appends a primitive (plain data, no checks: sizes should be positive).
  void AddPrimitive(const PrimitiveDesc& desc);
  static Mesh FromPrimitive(const PrimitiveDesc& desc);

 private:
  void AddPolygon(const std::vector<Vec3>& points, const Vec3& outwardHint, const Color& color, float plain);

  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin{0, 0, 0};
  Vec3 boundsMax{0, 0, 0};
};

// Name as authored ("box", "cylinder", "cone", "sphere", "capsule", "plane", "disc"); false for any other.
bool ParsePrimitive(std::string_view name, Primitive& out);

// The mesh asset kind: "<path>.json" holding {"parts": [{"primitive": "box", "size": [x,y,z],
// "position": [x,y,z], "rotation": [ex,ey,ez], "color": [r,g,b,a], "segments": n, "inner": f,
// "plain": bool}, ...]}. Only "primitive" is required. None, with every fault logged with the file and key, when it does not fit.
std::shared_ptr<const Mesh> LoadMeshAsset(ResourceStore& store, const std::string& path);

}  // namespace engine
