#include "engine/render/RenderQueue.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RendererList.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

DrawState DrawStateOf(const Material* material) {
  DrawState state;
  if (!material) return state;
  state.transparent = material->Transparent();
  if (const auto* tex = material->MainTexture(); tex && tex->texture) {
    state.texture = tex->texture;
    state.offset = tex->offset;
    state.scale = tex->scale;
  }
  return state;
}

namespace {

Color FinalColorOf(const Material* material) { return material ? material->FinalColor() : Color(1); }

class Collector {
 public:
  Collector(FrameList<MeshBatch>& m, FrameList<RibbonDraw>& r, FrameList<ParticleBatch>& p,
            std::vector<ShadowInstance>& s, Ribbon& scratch, std::vector<RenderQueue::SeenPair>& seen, const Vec3& view)
      : meshes(m), ribbons(r), particles(p), shadows(s), scratch(scratch), seen(seen), viewPosition(view) {
    seen.clear();
  }

  void Collect(RendererList& list, const Scene& scene) {
    for (const MeshRenderer* renderer : list.Meshes(scene)) AddMesh(*renderer);
    for (const Component* renderer : list.Ribbons(scene)) {
      if (IsExactly<LineRenderer>(*renderer)) {
        const auto& lr = static_cast<const LineRenderer&>(*renderer);
        AddRibbon(lr.CurrentMaterial(), [&](Ribbon& out) { lr.BuildGeometry(out); });
      } else {
        const auto& tr = static_cast<const TrailRenderer&>(*renderer);
        AddRibbon(tr.CurrentMaterial(), [&](Ribbon& out) { tr.BuildGeometry(viewPosition, out); });
      }
    }
    for (const ParticleSystem* system : list.Particles(scene)) AddParticles(*system);
  }

 private:
  // Renderers sharing a mesh and a material (every warrior of a side) find their batch by the two
  // pointers, without making and comparing a texture state each: a material cannot change during Build.
  MeshBatch& BatchOf(const std::shared_ptr<const Mesh>& mesh, const Material* material) {
    for (auto k = seen.rbegin(); k != seen.rend(); ++k)
      if (k->mesh == mesh.get() && k->material == material) return meshes[k->batch];
    DrawState state = DrawStateOf(material);
    size_t index = 0;
    while (index < meshes.size() && !(meshes[index].mesh == mesh && meshes[index].state == state)) ++index;
    if (index == meshes.size()) {
      MeshBatch& made = meshes.Add();
      made.mesh = mesh;
      made.state = std::move(state);
    }
    // Objects with materials of their own (a tinted shot) would only lengthen the search.
    if (seen.size() < kSeenPairs) seen.push_back({mesh.get(), material, index});
    return meshes[index];
  }

  void AddMesh(const MeshRenderer& renderer) {
    const auto& mesh = renderer.GetMesh();
    if (!mesh || mesh->Empty()) return;
    const Material* material = renderer.CurrentMaterial();
    MeshBatch& batch = BatchOf(mesh, material);
    const Transform& t = renderer.GetTransform();
    batch.instances.push_back({t.LocalToWorld(), FinalColorOf(material)});
    if (renderer.blobShadow) {
      const Vec3 scale = t.LossyScale();
      shadows.push_back({t.Position(), renderer.shadowRadius * std::max(std::abs(scale.x), std::abs(scale.z))});
    }
  }

  // Ribbons that share a texture and blending are one draw: the material's colour and texture offset
  // and scale are baked into the vertices (the shader's uv * scale + offset is affine, so the baked
  // strip samples exactly what the per-draw uniforms did). Strips keep their scene order in the batch.
  template <class Build>
  void AddRibbon(const Material* material, Build&& build) {
    scratch.Clear();
    build(scratch);
    if (scratch.indices.empty()) return;
    const DrawState own = DrawStateOf(material);
    const Color tint = FinalColorOf(material);
    DrawState shared;
    shared.texture = own.texture;
    shared.transparent = own.transparent;
    RibbonDraw* batch = nullptr;
    for (auto& r : ribbons)
      if (r.state == shared) {
        batch = &r;
        break;
      }
    if (!batch) {
      batch = &ribbons.Add();
      batch->state = shared;
    }
    const auto base = static_cast<uint32_t>(batch->ribbon.vertices.size());
    for (RibbonVertex v : scratch.vertices) {
      v.color *= tint;
      v.uv = v.uv * own.scale + own.offset;
      batch->ribbon.vertices.push_back(v);
    }
    for (uint32_t i : scratch.indices) batch->ribbon.indices.push_back(base + i);
  }

  void AddParticles(const ParticleSystem& system) {
    if (system.Particles().empty()) return;
    const Material* material = system.CurrentMaterial();
    DrawState state = DrawStateOf(material);
    state.transparent = true;  // particles fade out
    ParticleBatch* batch = nullptr;
    for (auto& b : particles)
      if (b.state == state) {
        batch = &b;
        break;
      }
    if (!batch) {
      batch = &particles.Add();
      batch->state = std::move(state);
    }
    const Color tint = FinalColorOf(material);
    for (const auto& p : system.Particles()) batch->particles.push_back({p.position, p.size, p.color * tint});
  }

  FrameList<MeshBatch>& meshes;
  FrameList<RibbonDraw>& ribbons;
  FrameList<ParticleBatch>& particles;
  std::vector<ShadowInstance>& shadows;
  Ribbon& scratch;
  static constexpr size_t kSeenPairs = 16;
  std::vector<RenderQueue::SeenPair>& seen;  // the first mesh and material pairs met in this Build
  Vec3 viewPosition;
};

}  // namespace

void RenderQueue::Clear() {
  meshBatches.Clear();
  ribbons.Clear();
  particleBatches.Clear();
  shadows.clear();
}

void RenderQueue::Build(const Scene& scene, const Vec3& viewPosition) {
  Clear();
  RendererList* list = RendererList::Find(scene);
  if (!list) return;
  Collector collector(meshBatches, ribbons, particleBatches, shadows, ribbonScratch, seen, viewPosition);
  collector.Collect(*list, scene);
}

int RenderQueue::DrawCallCount() const {
  // All shadows together count as one call: 3 mesh batches, 1 ribbon and 2 particle batches with
  // any shadows make 7.
  return static_cast<int>(meshBatches.size() + ribbons.size() + particleBatches.size()) + (shadows.empty() ? 0 : 1);
}

}  // namespace engine
