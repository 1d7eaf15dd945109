/*
 * Checks the geometry that Primitive descriptions turn into, first on meshes built directly in
 * memory and then on JSON assets loaded through a ResourceStore. ExpectNear and ExpectFlatOutward
 * carry the checks shared by the geometry tests: positions, normals and winding. The asset tests
 * write their files under a temporary directory, call RegisterRenderAssets on a new store and only
 * then load. They create the LogCapture before the load, so that messages written during it are
 * caught.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderFields.h"

namespace {

using namespace engine;

// Compares component by component, so eps bounds the error on each axis and not the distance
// between the points. The checks are non-fatal, so one call can report several wrong axes.
void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle's three vertices carry the same unit normal, the triangle's own (flat shading), and it
// points away from the primitive's centre.
void ExpectFlatOutward(const Mesh& mesh, const Vec3& centre, bool convex) {
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  // Guards the idx[t + 2] reads below. A fatal assertion in a helper returns from the helper
  // alone, so the calling test goes on with its next statement.
  ASSERT_EQ(idx.size() % 3, 0u);
  for (size_t t = 0; t < idx.size(); t += 3) {
    const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    // The face normal comes from the order of the indices, so a triangle wound the wrong way fails
    // even when its stored normals are right. A triangle without area gives a NaN normal here,
    // which fails the comparisons too.
    const Vec3 face = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    ExpectNear(a.normal, face);
    ExpectNear(b.normal, face);
    ExpectNear(c.normal, face);
    EXPECT_NEAR(glm::length(a.normal), 1.0f, 1e-4f);
    if (convex) {
      // The vector from centre to the triangle's centroid must lean the same way as the face
      // normal. The test is strict: a face whose plane passes through centre gives 0 and fails,
      // which is why flat shapes pass convex as false or move the centre off their plane.
      EXPECT_GT(glm::dot(face, (a.position + b.position + c.position) / 3.0f - centre), 0) << "triangle " << t / 3;
    }
  }
}

// The vertex counts follow from flat shading: faces can't share corners, since each face needs its
// own normal. A box has 6 faces of 4 corners, hence 24 vertices and not 8.
struct PrimitiveCase {
  Primitive primitive;
  Vec3 size;
  size_t vertices;
  size_t triangles;
  Vec3 boundsMin;
  Vec3 boundsMax;
};

// A polygon of n corners is fanned into n - 2 triangles, so a 12-gon gives 10. The cylinder thus
// has 48 + 24 = 72 vertices and 24 + 20 = 44 triangles. The sphere has 72 + 192 = 264 vertices and
// 24 + 96 = 120 triangles, and the capsule's extra band of 12 quads brings it to 312 and 144.
TEST(RenderMesh, PrimitivesHaveKnownCountsFlatOutwardNormalsAndBounds) {
  // 12 segments around y: cylinder 12 side quads + two 12-gons; cone 12 side triangles + base;
  // sphere 6 bands (two of triangles at the poles); capsule 7 bands (half spheres of 3 bands, one cylinder).
  const PrimitiveCase cases[] = {
      {Primitive::Box, {1, 2, 3}, 24, 12, {-0.5f, -1, -1.5f}, {0.5f, 1, 1.5f}},
      {Primitive::Plane, {4, 0, 2}, 4, 2, {-2, 0, -1}, {2, 0, 1}},
      {Primitive::Cylinder, {2, 1, 2}, 12 * 4 + 2 * 12, 12 * 2 + 2 * 10, {-1, -0.5f, -1}, {1, 0.5f, 1}},
      {Primitive::Cone, {1, 2, 1}, 12 * 3 + 12, 12 + 10, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {Primitive::Sphere, {1, 1, 1}, 2 * 12 * 3 + 4 * 12 * 4, 2 * 12 + 4 * 24, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {Primitive::Capsule, {1, 3, 1}, 2 * 12 * 3 + 5 * 12 * 4, 2 * 12 + 5 * 24, {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.primitive));
    const Mesh mesh = Mesh::FromPrimitive({.primitive = c.primitive, .size = c.size});
    EXPECT_EQ(mesh.Vertices().size(), c.vertices);
    EXPECT_EQ(mesh.TriangleCount(), c.triangles);
    ExpectNear(mesh.BoundsMin(), c.boundsMin);
    ExpectNear(mesh.BoundsMax(), c.boundsMax);
    // The plane contains the origin, so its centroid test would give 0; its direction is checked
    // separately below.
    ExpectFlatOutward(mesh, Vec3(0), c.primitive != Primitive::Plane);
    for (const auto& i : mesh.Indices()) ASSERT_LT(i, mesh.Vertices().size());
  }
  // Stands in for the outward check skipped above: the plane's normals must point up along y.
  const Mesh plane = Mesh::FromPrimitive({.primitive = Primitive::Plane, .size = {1, 0, 1}});
  for (const auto& v : plane.Vertices()) ExpectNear(v.normal, Vec3(0, 1, 0));
}

TEST(RenderMesh, PartsArePlacedRotatedAndColouredInTheMeshSpace) {
  Mesh mesh;
  // A 1 x 2 x 3 box turned 90 degrees about z lies along x; moved up by 5.
  mesh.AddPrimitive({.primitive = Primitive::Box, .size = {1, 2, 3}, .position = {0, 5, 0},
                     .rotation = EulerToQuat({0, 0, 90}), .color = {1, 0, 0, 1}});
  mesh.AddPrimitive({.primitive = Primitive::Sphere, .size = {1, 1, 1}, .position = {10, 0, 0}, .color = {0, 0, 1, 1}});
  // The turn swaps the box's x and y extents, so it spans x -1 to 1, y 4.5 to 5.5 and z -1.5 to
  // 1.5. The sphere spans x 9.5 to 10.5 and y -0.5 to 0.5. The bounds are the union of both: the
  // lowest y comes from the sphere and the highest from the box.
  ExpectNear(mesh.BoundsMin(), Vec3(-1, -0.5f, -1.5f));
  ExpectNear(mesh.BoundsMax(), Vec3(10.5f, 5.5f, 1.5f));
  // Parts are appended in the order of the calls, so the first vertex belongs to the box and the
  // last to the sphere.
  EXPECT_EQ(mesh.Vertices().front().color, Color(1, 0, 0, 1));
  EXPECT_EQ(mesh.Vertices().back().color, Color(0, 0, 1, 1));
  // The box is built again on its own because the outward check needs one centre, which the
  // two-part mesh doesn't have. It shows that normals turn along with the positions.
  const Mesh box = Mesh::FromPrimitive({.primitive = Primitive::Box, .size = {1, 2, 3}, .position = {0, 5, 0},
                                        .rotation = EulerToQuat({0, 0, 90})});
  ExpectFlatOutward(box, Vec3(0, 5, 0), true);
}

TEST(RenderMesh, ShortCapsuleAndSegmentCounts) {
  // Height below the diameter: the two half spheres meet, with no cylinder and no repeated ring.
  const Mesh squat = Mesh::FromPrimitive({.primitive = Primitive::Capsule, .size = {1, 0.6f, 1}, .segments = 8});
  // Without the cylinder band 6 bands remain: two at the poles with 8 triangles each and four of 8
  // quads with 16 each, 80 in all.
  EXPECT_EQ(squat.TriangleCount(), static_cast<size_t>(2 * 8 + 4 * 16));
  // The half spheres are flattened to the height asked for, 0.6 / 2 = 0.3, and don't keep their
  // radius of 0.5.
  ExpectNear(squat.BoundsMax(), Vec3(0.5f, 0.3f, 0.5f));
  ExpectFlatOutward(squat, Vec3(0), true);
  const Mesh prism = Mesh::FromPrimitive({.primitive = Primitive::Cylinder, .size = {1, 1, 1}, .segments = 3});
  // Three sides of two triangles and two caps that are a single triangle each, 8 in all.
  EXPECT_EQ(prism.TriangleCount(), 3u * 2 + 2u);
}

TEST(RenderMesh, DiscAndRingLieFlatFacingUpWithTheirHole) {
  const Mesh disc = Mesh::FromPrimitive({.primitive = Primitive::Disc, .size = {4, 0, 2}, .segments = 8});
  EXPECT_EQ(disc.TriangleCount(), 6u);  // one 8-gon fanned
  ExpectNear(disc.BoundsMin(), Vec3(-2, 0, -1));
  ExpectNear(disc.BoundsMax(), Vec3(2, 0, 1));
  // The outer radius is 1 here, so inner gives a hole of radius 0.8.
  const Mesh ring = Mesh::FromPrimitive({.primitive = Primitive::Disc, .size = {2, 0, 2}, .segments = 16, .inner = 0.8f});
  EXPECT_EQ(ring.TriangleCount(), 32u);  // a quad per segment
  for (const Mesh* m : {&disc, &ring}) {
    // A centre one unit below the disc makes the outward check usable on a flat shape: each
    // centroid lies above it, so the dot product is 1 when the face looks up.
    ExpectFlatOutward(*m, Vec3(0, -1, 0), true);
    for (const auto& v : m->Vertices()) ExpectNear(v.normal, Vec3(0, 1, 0));
  }
  for (const auto& v : ring.Vertices()) {
    const float r = glm::length(Vec2(v.position.x, v.position.z));
    EXPECT_TRUE(std::abs(r - 0.8f) < 1e-4f || std::abs(r - 1.0f) < 1e-4f) << r;  // nothing inside the hole
  }
}

TEST(RenderMesh, PlainPartsAreMarkedOnTheirVerticesOnly) {
  Mesh mesh;
  mesh.AddPrimitive({.primitive = Primitive::Box, .color = {0.5f, 0.4f, 0.3f, 1}, .plain = true});
  // Taken between the two calls, this count is the index at which the cone's vertices begin.
  const size_t plainVertices = mesh.Vertices().size();
  mesh.AddPrimitive({.primitive = Primitive::Cone, .position = {0, 1, 0}});
  for (size_t i = 0; i < mesh.Vertices().size(); ++i)
    EXPECT_EQ(mesh.Vertices()[i].plain, i < plainVertices ? 1.0f : 0.0f) << i;
  // The same from an asset, with a ring among the parts.
  const auto read = ReadMesh(Json::parse(R"({"parts":[{"primitive":"box","plain":true},
      {"primitive":"disc","size":[2,1,2],"segments":6,"inner":0.5}]})"), "Meshes/Read");
  ASSERT_TRUE(read);
  // 12 for the box and 6 segments of 2 triangles for the ring.
  EXPECT_EQ(read->TriangleCount(), 12u + 12u);
  EXPECT_EQ(read->Vertices().front().plain, 1.0f);
  // The disc has no "plain" key, so its vertices keep 0 although the part before it is plain.
  EXPECT_EQ(read->Vertices().back().plain, 0.0f);
  EXPECT_NEAR(read->BoundsMax().x, 1.0f, 1e-5f);
}

// Gives each test its own directory, named after the test, so that tests of this fixture don't see
// each other's files. The registry is a member because the stores created inside the tests are
// constructed with it and must not outlive it.
class RenderMeshAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("wb_mesh_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "Meshes");
  }
  // Also runs after a fatal assertion, so a failed test leaves no files behind.
  void TearDown() override { std::filesystem::remove_all(root); }
  // The path has no extension, just like the name given to Load. The temporary stream is closed at
  // the end of the statement, so the file is complete before a load can read it, and writing to
  // the same path again replaces the old text.
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / (path + ".json")) << text; }

  std::filesystem::path root;
  ComponentRegistry registry;
};

TEST_F(RenderMeshAsset, LoadsPartsThroughTheStoreOnce) {
  Write("Meshes/House", R"({"parts":[
      {"primitive":"box","size":[2,1,2],"position":[0,0.5,0],"color":[0.2,0.4,1,1]},
      {"primitive":"cone","size":[2.4,1,2.4],"position":[0,1.5,0],"rotation":[0,45,0],"segments":4}]})");
  ResourceStore store(root.string(), registry);
  RegisterRenderAssets(store);
  LogCapture log;
  auto mesh = store.Load<Mesh>("Meshes/House");
  ASSERT_TRUE(mesh);
  EXPECT_TRUE(log.Lines().empty());
  // 12 for the box, 4 for the cone's sides and 2 for its square base.
  EXPECT_EQ(mesh->TriangleCount(), 12u + 4u + 2u);
  // The cone is centred at 1.5 and 1 high, so its tip is at 2; the box, centred at 0.5, stands on
  // 0.
  EXPECT_NEAR(mesh->BoundsMax().y, 2.0f, 1e-5f);
  EXPECT_NEAR(mesh->BoundsMin().y, 0.0f, 1e-5f);
  EXPECT_EQ(mesh->Vertices().front().color, Color(0.2f, 0.4f, 1, 1));
  // Counted after the first load, so the second one must return the same mesh without touching a
  // file.
  const long reads = store.FileReads();
  EXPECT_EQ(store.Load<Mesh>("Meshes/House"), mesh);
  EXPECT_EQ(store.FileReads(), reads);
  EXPECT_FALSE(store.Load<Mesh>("Meshes/Missing"));
}

// The expected text joins the asset's name, the path to the key and the reason. It is looked for
// within the log, so a case may give just the start of a message.
TEST_F(RenderMeshAsset, BadAssetsAreReportedWithFileAndKey) {
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {R"({"parts":[{"primitive":"box"},{"primitive":"pyramid"}]})",
       "Meshes/Bad: parts[1].primitive: unknown primitive \"pyramid\""},
      {R"({"parts":[{"primitive":"box","size":[1,-2,1]}]})", "Meshes/Bad: parts[0].size[1]: size must be greater than 0"},
      {R"({"parts":[{"primitive":"sphere","size":[1,"2",1]}]})", "Meshes/Bad: parts[0].size[1]: expected a number"},
      {R"({"parts":[{"primitive":"box","size":[1,1]}]})", "Meshes/Bad: parts[0].size: expected 3 numbers"},
      {R"({"parts":[{"primitive":"box","size":[1,1e39,1]}]})", "Meshes/Bad: parts[0].size[1]: number out of range"},
      {R"({"parts":[{"primitive":"box","colour":[1,1,1,1]}]})", "Meshes/Bad: parts[0].colour: unknown field"},
      {R"({"parts":[{"primitive":"box","color":[1,1,2,1]}]})", "Meshes/Bad: parts[0].color[2]: colour components must be between 0 and 1"},
      {R"({"parts":[{"primitive":"cylinder","segments":2}]})", "Meshes/Bad: parts[0].segments: segments must be 0"},
      {R"({"parts":[{"primitive":"disc","inner":1}]})", "Meshes/Bad: parts[0].inner: inner must be at least 0 and below 1"},
      {R"({"parts":[{"primitive":"disc","plain":1}]})", "Meshes/Bad: parts[0].plain: expected true or false"},
      {R"({"parts":[{"size":[1,1,1]}]})", "Meshes/Bad: parts[0].primitive: missing"},
      {R"({"parts":[]})", "Meshes/Bad: parts: a mesh needs at least one part"},
      {R"({"part":[]})", "Meshes/Bad: parts: a mesh needs a \"parts\" array"},
      {R"({"parts":[{"primitive":"box"},)", "Meshes/Bad: (root): not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Write("Meshes/Bad", c.json);
    // All cases reuse one asset name, and a store doesn't read a loaded asset again, so each case
    // gets a new store.
    ResourceStore store(root.string(), registry);
    RegisterRenderAssets(store);
    LogCapture log;
    EXPECT_FALSE(store.Load<Mesh>("Meshes/Bad"));
    EXPECT_TRUE(log.Contains(c.message)) << (log.Lines().empty() ? std::string("no error") : log.Lines().front());
  }
}

}  // namespace
