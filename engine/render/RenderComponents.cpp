/*
 * Connects the render components and assets to the code that reads authored data. Each Reflect
 * function pairs a key with a member, and the two register functions tie component names and asset
 * types to the classes and loaders behind them. The strings are the authored format: a member can
 * be renamed freely, but changing its string breaks data that uses it.
 */
#include "engine/render/RenderComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ResourceStore.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderFields.h"
#include "engine/render/RendererList.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"

namespace engine {

void MeshRenderer::OnEnable() { RendererList::Of(GetScene()).Add(*this); }
// Find can return null, hence the test before removing.
void MeshRenderer::OnDisable() { if (auto* list = RendererList::Find(GetScene())) list->Remove(*this); }

void MeshRenderer::Reflect(FieldList<MeshRenderer>& f) {
  // The material key is read through FieldCodec<MaterialSlot>, so its value is a resource path
  // that ends up as the shared material. That codec is only declared in MaterialSlot.h; its
  // definition comes from RenderFields.h, which this source must include.
  f.Add("mesh", &MeshRenderer::mesh)
      .Add("material", &MeshRenderer::material)
      .Add("blobShadow", &MeshRenderer::blobShadow)
      .Add("shadowRadius", &MeshRenderer::shadowRadius);
}

void LineRenderer::Reflect(FieldList<LineRenderer>& f) {
  // Authored positions replace the two origin points the constructor makes; a line left with fewer
  // than two points draws nothing.
  f.Add("positions", &LineRenderer::positions)
      .Add("width", &LineRenderer::width)
      .Add("color", &LineRenderer::color)
      .Add("useWorldSpace", &LineRenderer::useWorldSpace)
      .Add("material", &LineRenderer::material);
}

void TrailRenderer::Reflect(FieldList<TrailRenderer>& f) {
  f.Add("time", &TrailRenderer::time)
      .Add("startWidth", &TrailRenderer::startWidth)
      .Add("endWidth", &TrailRenderer::endWidth)
      .Add("minVertexDistance", &TrailRenderer::minVertexDistance)
      .Add("startColor", &TrailRenderer::startColor)
      .Add("endColor", &TrailRenderer::endColor)
      .Add("emitting", &TrailRenderer::emitting)
      .Add("material", &TrailRenderer::material);
}

void ParticleSystem::Reflect(FieldList<ParticleSystem>& f) {
  // The bounded fields decide how many particles can exist. The limits belong to authored values
  // only: code can still assign these public members directly, so the simulation keeps its own
  // guards against negative counts. Running state such as elapsed and emitting is not listed;
  // playOnAwake is the authored way to start an effect.
  f.AddBounded("burstCount", &ParticleSystem::burstCount, 0, ParticleSystem::kMaxParticles)
      .AddBounded("rateOverTime", &ParticleSystem::rateOverTime, 0.0f, ParticleSystem::kMaxRateOverTime)
      .Add("duration", &ParticleSystem::duration)
      .Add("looping", &ParticleSystem::looping)
      .Add("playOnAwake", &ParticleSystem::playOnAwake)
      .Add("startLifetime", &ParticleSystem::startLifetime)
      .Add("startSpeed", &ParticleSystem::startSpeed)
      .Add("startSize", &ParticleSystem::startSize)
      .Add("startColor", &ParticleSystem::startColor)
      .Add("gravityModifier", &ParticleSystem::gravityModifier)
      .Add("spreadAngle", &ParticleSystem::spreadAngle)
      .AddBounded("maxParticles", &ParticleSystem::maxParticles, 0, ParticleSystem::kMaxParticles)
      .Add("material", &ParticleSystem::material);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<Camera>("Camera");
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<LineRenderer>("LineRenderer");
  registry.Register<TrailRenderer>("TrailRenderer");
  registry.Register<ParticleSystem>("ParticleSystem");
  registry.Register<Animator>("Animator");
}

// The type picks the loader, since meshes and materials both live in ".json" files. ReadMaterial
// loads its main texture through the same store, so materials with one depend on the Texture kind
// being registered too.
void RegisterRenderAssets(ResourceStore& store) {
  store.RegisterKind<Mesh>(&LoadMeshAsset);
  store.RegisterKind<Material>(&LoadMaterialAsset);
  store.RegisterKind<Texture>(&LoadTextureAsset);
}

}  // namespace engine
