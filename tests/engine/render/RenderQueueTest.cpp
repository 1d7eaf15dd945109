/*
 * Checks how RenderQueue::Build gathers a scene's renderers into draws. Each test sets up objects,
 * calls Build with a position and then reads the batches, ribbons, shadows and draw count. Meshes
 * are grouped by mesh and texture state, while ribbons and particles are grouped by state alone,
 * with differing colours carried per instance, vertex or particle. Several tests index straight
 * into the results and so also fix their order, which follows the order in which the objects were
 * created.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace {

using namespace engine;

// Holds the scene, the queue and the shared meshes and material. Objects made by Add go under
// parent, which a test may change for a while; null puts them at the root.
class RenderQueueTest : public ::testing::Test {
 protected:
  MeshRenderer* Add(const std::shared_ptr<const Mesh>& mesh, const std::shared_ptr<const Material>& material,
                    const Vec3& position = Vec3(0)) {
    SceneObject* o = scene.CreateObject("R", parent);
    o->GetTransform().SetPosition(position);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    // The material stays shared until a test calls GetMaterial, which gives that renderer its own
    // copy to change. Without this, tinting one object would tint all the others.
    r->SetSharedMaterial(material);
    return r;
  }
  Scene scene;
  Transform* parent = nullptr;
  std::shared_ptr<const Mesh> capsule =
      std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Capsule, .size = {0.2f, 0.5f, 0.2f}}));
  std::shared_ptr<const Mesh> box = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Box}));
  std::shared_ptr<const Material> white = std::make_shared<Material>();
  RenderQueue queue;
};

TEST_F(RenderQueueTest, ObjectsSharingMeshAndTextureStateAreOneBatchWhateverTheirNumberOrColour) {
  for (int i = 0; i < 500; ++i) {
    // The x position equals the index, so a single instance can be recognised later by its
    // translation.
    auto* r = Add(capsule, white, Vec3(static_cast<float>(i), 0, 0));
    // Tinted warriors carry their own material copies; the colour goes per instance.
    if (i % 2) r->GetMaterial().SetColor("_TintColor", Color(1, 0, 0, 1));
  }
  Add(box, white);
  queue.Build(scene, Vec3(0, 10, -10));
  ASSERT_EQ(queue.MeshBatches().size(), 2u);
  const MeshBatch& warriors = queue.MeshBatches()[0];
  EXPECT_EQ(warriors.mesh, capsule);
  ASSERT_EQ(warriors.instances.size(), 500u);
  EXPECT_EQ(warriors.instances[0].color, Color(1));
  EXPECT_EQ(warriors.instances[1].color, Color(1, 0, 0, 1));
  // Column 3 of the model matrix holds the translation, so instance 7 must be the object placed at
  // x = 7.
  EXPECT_EQ(Vec3(warriors.instances[7].model[3]), Vec3(7, 0, 0));
  EXPECT_EQ(queue.DrawCallCount(), 2);

  for (int i = 0; i < 500; ++i) Add(capsule, white);
  // Build starts afresh each time: the capsule batch then holds 1000 instances, not the 500 of the
  // first build plus 1000.
  queue.Build(scene, Vec3(0, 10, -10));
  EXPECT_EQ(queue.DrawCallCount(), 2);
  EXPECT_EQ(queue.MeshBatches()[0].instances.size(), 1000u);
}

TEST_F(RenderQueueTest, TextureStateSplitsBatchesAndHiddenRenderersAreLeftOut) {
  auto texture = std::make_shared<const Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
  auto textured = std::make_shared<Material>();
  textured->SetTexture("_MainTex", texture);
  auto* a = Add(box, textured);
  auto* b = Add(box, textured);
  // The offset goes into b's own copy, so a keeps the shared material and the two no longer match
  // in texture state.
  b->GetMaterial().SetTextureOffset("_MainTex", Vec2(-0.5f, 0));  // a scrolled copy: its own batch
  Add(box, white);
  auto* disabled = Add(box, white);
  disabled->SetEnabled(false);
  auto* hidden = Add(box, white);
  hidden->GetSceneObject().SetActive(false);
  SceneObject* group = scene.CreateObject("Group");
  group->SetActive(false);
  parent = &group->GetTransform();
  Add(box, white);  // under an inactive parent
  parent = nullptr;
  // Asks for a shadow but has no mesh, so it must add neither a batch nor a shadow.
  auto* noMesh = Add(nullptr, white);
  noMesh->blobShadow = true;
  a->blobShadow = true;
  a->shadowRadius = 0.5f;
  a->GetTransform().SetLocalScale(Vec3(2, 1, 3));

  queue.Build(scene, Vec3(0));
  ASSERT_EQ(queue.MeshBatches().size(), 3u);
  EXPECT_EQ(queue.MeshBatches()[0].state.texture, texture);
  EXPECT_EQ(queue.MeshBatches()[1].state.offset, Vec2(-0.5f, 0));
  EXPECT_EQ(queue.MeshBatches()[2].state.texture, nullptr);
  // Four boxes use the white material, but one is disabled, one is inactive and one is under an
  // inactive parent, which leaves one.
  EXPECT_EQ(queue.MeshBatches()[2].instances.size(), 1u);
  ASSERT_EQ(queue.Shadows().size(), 1u);  // only drawn meshes cast one
  // The radius grows with the larger of the horizontal scales: 0.5 * max(2, 3) = 1.5.
  EXPECT_FLOAT_EQ(queue.Shadows()[0].radius, 1.5f);
  // Three mesh batches and one draw for the shadow.
  EXPECT_EQ(queue.DrawCallCount(), 4);
}

TEST_F(RenderQueueTest, LinesTrailsAndParticlesAreCollected) {
  auto* line = scene.CreateObject("Way")->AddComponent<LineRenderer>();
  // Point 0 stays at the origin, so setting point 1 is enough to give the line a length.
  line->SetPosition(1, Vec3(0, 0, 3));
  line->GetMaterial().SetColor("_TintColor", Color(0, 1, 0, 1));
  auto* empty = scene.CreateObject("Unlaid")->AddComponent<LineRenderer>();
  (void)empty;  // both points at the origin: nothing to draw
  auto* fx = scene.CreateObject("Fx")->AddComponent<ParticleSystem>();
  fx->burstCount = 7;
  fx->GetMaterial().SetMainColor(Color(1, 1, 0, 1));
  fx->Play();
  auto* fx2 = scene.CreateObject("Fx2")->AddComponent<ParticleSystem>();
  fx2->burstCount = 3;
  fx2->Play();
  SceneObject* bullet = scene.CreateObject("Bullet");
  // The tiny distance lets each one-unit step below add a point to the trail.
  bullet->AddComponent<TrailRenderer>()->minVertexDistance = 0.01f;
  // The trail samples its object while frames run, so the bullet has to move before each frame;
  // setting all the positions first would leave just the last one.
  for (int i = 0; i < 3; ++i) {
    bullet->GetTransform().SetPosition(Vec3(0, 1, static_cast<float>(i)));
    scene.RunFrame(1.0f / 60);
  }
  queue.Build(scene, Vec3(0, 10, 0));
  // The way and the trail share their (untextured) state: one draw, each strip in its own colour.
  ASSERT_EQ(queue.Ribbons().size(), 1u);
  const Ribbon& strips = queue.Ribbons()[0].ribbon;
  // The line's two points take vertices 0 to 3, so the trail begins at vertex 4, which is read
  // below. Six is the least that proves both are there.
  ASSERT_GE(strips.vertices.size(), 6u);
  EXPECT_EQ(strips.vertices[0].color, Color(0, 1, 0, 1));
  EXPECT_EQ(strips.vertices[4].color, Color(1));
  ASSERT_EQ(queue.ParticleBatches().size(), 1u);  // same texture state: one instanced draw
  // The bursts of 7 and 3 land in one batch, with those of the first system in front; its yellow
  // has no blue, hence the 0 in z.
  EXPECT_EQ(queue.ParticleBatches()[0].particles.size(), 10u);
  EXPECT_TRUE(queue.ParticleBatches()[0].state.transparent);
  EXPECT_EQ(queue.ParticleBatches()[0].particles[0].color.x, 1);
  EXPECT_EQ(queue.ParticleBatches()[0].particles[0].color.z, 0);
  EXPECT_EQ(queue.DrawCallCount(), 2);
}

TEST_F(RenderQueueTest, WaysSharingATextureAreOneDrawWithTheirTintAndScrollInTheirVertices) {
  auto arrows = std::make_shared<const Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
  auto other = std::make_shared<const Texture>(1, 1, std::vector<uint8_t>{255, 255, 255, 255});
  std::vector<LineRenderer*> ways;
  for (int i = 0; i < 60; ++i) {
    auto* line = scene.CreateObject("Way")->AddComponent<LineRenderer>();
    line->SetPosition(0, Vec3(static_cast<float>(i), 0, 0));
    line->SetPosition(1, Vec3(static_cast<float>(i), 0, 4));
    Material& m = line->GetMaterial();
    m.SetTexture("_MainTex", arrows);
    m.SetTextureOffset("_MainTex", Vec2(0.01f * static_cast<float>(i), 0));  // each way scrolls on its own
    m.SetTextureScale("_MainTex", Vec2(2, 1));
    m.SetColor("_TintColor", Color(i % 2, 0, 1, 0.5f));
    ways.push_back(line);
  }
  auto* transparent = scene.CreateObject("Faded")->AddComponent<LineRenderer>();
  transparent->SetPosition(1, Vec3(0, 0, 1));
  transparent->GetMaterial().SetTexture("_MainTex", arrows);
  // Set to the opposite of what the ways use, so that the blending differs whatever the default
  // is.
  transparent->GetMaterial().SetTransparent(!ways[0]->GetMaterial().Transparent());
  auto* elsewhere = scene.CreateObject("Other")->AddComponent<LineRenderer>();
  elsewhere->SetPosition(1, Vec3(0, 0, 1));
  // The pixels equal those of arrows, but it is another texture object, and batches go by identity
  // and not by content.
  elsewhere->GetMaterial().SetTexture("_MainTex", other);

  queue.Build(scene, Vec3(0, 10, 0));
  ASSERT_EQ(queue.Ribbons().size(), 3u);  // by texture and blending, whatever the number of ways
  const RibbonDraw& batch = queue.Ribbons()[0];
  EXPECT_EQ(batch.state.texture, arrows);
  // The shared state is neutral because each way's scroll, scale and tint are already in its
  // vertices. Applying them here as well would count them twice.
  EXPECT_EQ(batch.state.offset, Vec2(0));
  EXPECT_EQ(batch.state.scale, Vec2(1));
  EXPECT_EQ(batch.color, Color(1));
  // Each two-point way is one quad: 4 vertices and 6 indices.
  ASSERT_EQ(batch.ribbon.vertices.size(), 60u * 4u);
  ASSERT_EQ(batch.ribbon.indices.size(), 60u * 6u);
  // Way 7's strip: its tint in the colour, its scroll and scale in the texture coordinates, its
  // indices pointing at its own vertices.
  for (size_t k = 0; k < 4; ++k) {
    // Strips follow each other in creation order, so way 7 owns vertices 28 to 31.
    const RibbonVertex& v = batch.ribbon.vertices[7 * 4 + k];
    EXPECT_EQ(v.color, ways[7]->GetMaterial().FinalColor());
    // The way runs along z, so its width spreads along x, half to each side of x = 7.
    EXPECT_NEAR(v.position.x, 7.0f, ways[7]->width * 0.5f + 1e-5f);
  }
  const RibbonVertex& far = batch.ribbon.vertices[7 * 4 + 2];  // the second point's left edge
  // The texture repeats once per width along the line. The length of 4 is therefore divided by the
  // width, then multiplied by the scale of 2 and moved by the way's offset, 7 * 0.01 = 0.07. At
  // the first point the length is 0 and just the offset remains.
  EXPECT_FLOAT_EQ(far.uv.x, 2 * (4.0f / ways[7]->width) + 0.07f);
  EXPECT_FLOAT_EQ(batch.ribbon.vertices[7 * 4 + 1].uv.y, 1.0f);
  EXPECT_FLOAT_EQ(batch.ribbon.vertices[7 * 4].uv.x, 0.07f);
  for (size_t k = 0; k < 6; ++k) {
    // The indices of a strip must be moved up by the vertices before it. Left at 0 to 3, they
    // would draw way 0 again.
    const uint32_t index = batch.ribbon.indices[7 * 6 + k];
    EXPECT_GE(index, 7u * 4u);
    EXPECT_LT(index, 8u * 4u);
  }
  EXPECT_EQ(queue.DrawCallCount(), 3);
}

}  // namespace
