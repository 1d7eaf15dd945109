// The authored meshes: they load, warriors stay cheap enough to draw in the hundreds, and buildings show
// their owner's colour from the steep game camera (plain parts such as stone and wood do not take it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"

namespace {

using namespace engine;

// Area of the triangles that face up (seen from above), split into owner-coloured and plain.
struct TopArea {
  float owner = 0, plain = 0;
};

TopArea TopAreaOf(const Mesh& mesh) {
  TopArea area;
  const auto& v = mesh.Vertices();
  const auto& idx = mesh.Indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    if (n.y <= 0) continue;
    (a.plain > 0.5f ? area.plain : area.owner) += 0.5f * n.y;  // projected onto the ground
  }
  return area;
}

class ArtMeshes : public ::testing::Test {
 protected:
  std::shared_ptr<const Mesh> Load(const std::string& path) {
    auto mesh = store.Load<Mesh>(path);
    EXPECT_TRUE(mesh) << path;
    return mesh;
  }
  ComponentRegistry registry;
  ResourceStore store{WB_ASSETS_DIR, registry};
  void SetUp() override { RegisterRenderAssets(store); }
};

TEST_F(ArtMeshes, WarriorsAndTheBulletStayWithinTheirTriangleBudget) {
  LogCapture log;
  for (const char* path : {"ResMeshes/Warriors/Unit1", "ResMeshes/Warriors/Unit2", "ResMeshes/Warriors/Unit3",
                           "ResMeshes/Warriors/Bullet"}) {
    auto mesh = Load(path);
    if (!mesh) continue;
    EXPECT_LE(mesh->TriangleCount(), 200u) << path;
    EXPECT_GT(TopAreaOf(*mesh).owner, 0) << path << " shows none of its owner's colour";
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ArtMeshes, BuildingsGrowWithTheStageAndShowTheirOwnerFromAbove) {
  LogCapture log;
  for (const char* kind : {"House", "KamikazeHouse", "Tower"}) {
    float previousTop = 0;
    for (int stage = 1; stage <= 3; ++stage) {
      const std::string path = std::string("ResMeshes/Buildings/") + kind + "_Stage" + std::to_string(stage);
      auto mesh = Load(path);
      if (!mesh) continue;
      EXPECT_LE(mesh->TriangleCount(), 800u) << path;
      const TopArea area = TopAreaOf(*mesh);
      EXPECT_GE(area.owner, 0.35f * (area.owner + area.plain)) << path << ": too little of the owner's colour seen from above";
      // Each stage stands taller than the one before it.
      EXPECT_GT(mesh->BoundsMax().y, previousTop + 0.1f) << path;
      previousTop = mesh->BoundsMax().y;
    }
  }
  // The attack house keeps one base and adds staged parts; its base and parts show the owner too.
  for (const char* path : {"ResMeshes/Buildings/AttackHouse_Stage1", "ResMeshes/Buildings/Pip",
                           "ResMeshes/Buildings/AttackPart", "ResMeshes/Buildings/AttackBanner"}) {
    if (auto mesh = Load(path)) {
      EXPECT_GT(TopAreaOf(*mesh).owner, 0) << path;
    }
  }
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ArtMeshes, TheFiringRangeRingMatchesTheRadiusVolumeAndIsFaint) {
  auto ring = Load("ResMeshes/Buildings/TowerRadius");
  ASSERT_TRUE(ring);
  // Radius 1 like the unit sphere the tower scales, flat on the ground, translucent everywhere.
  EXPECT_NEAR(ring->BoundsMax().x, 1.0f, 1e-3f);
  EXPECT_NEAR(ring->BoundsMin().z, -1.0f, 1e-3f);
  EXPECT_LT(ring->BoundsMax().y, 0.01f);
  for (const auto& v : ring->Vertices()) EXPECT_LT(v.color.w, 0.6f);
}

}  // namespace
