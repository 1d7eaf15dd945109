#pragma once

namespace engine {

class ComponentRegistry;
class ResourceStore;

// "Camera", "MeshRenderer", "LineRenderer", "TrailRenderer", "ParticleSystem", "Animator".
void RegisterRenderComponents(ComponentRegistry& registry);
// The asset kinds renderers refer to: Mesh ("<path>.json"), Material ("<path>.json"), Texture ("<path>.png").
void RegisterRenderAssets(ResourceStore& store);

}  // namespace engine
