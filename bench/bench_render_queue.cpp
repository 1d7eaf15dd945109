// Cost of collecting a frame's draws from the scene (the CPU side of rendering, no GL).
#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"

namespace {

using namespace engine;

// Mesh and material are created once and shared by all objects, so the scene is one of many equal
// draws rather than many different ones.
void BM_RenderQueueBuild(benchmark::State& state) {
  Scene scene;
  auto capsule = std::make_shared<const Mesh>(Mesh::FromPrimitive({.primitive = Primitive::Capsule, .size = {0.2f, 0.5f, 0.2f}}));
  auto material = std::make_shared<Material>();
  for (int64_t i = 0; i < state.range(0); ++i) {
    SceneObject* o = scene.CreateObject("Warrior");
    // Rows of 50, one unit apart: object 123 stands at x = 23, z = 2. The 5000 case makes 100
    // rows.
    o->GetTransform().SetPosition(Vec3(static_cast<float>(i % 50), 0, static_cast<float>(i / 50)));
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(capsule);
    r->SetSharedMaterial(material);
    r->blobShadow = true;
  }
  // The same queue is used for every build, as the scene does not change between them.
  RenderQueue queue;
  for (auto _ : state) {
    queue.Build(scene, Vec3(0, 10, -10));
    benchmark::DoNotOptimize(queue.MeshBatches().data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderQueueBuild)->Arg(500)->Arg(5000);

}  // namespace
