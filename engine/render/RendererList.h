#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Component;
class MeshRenderer;
class ParticleSystem;

// Whether a comes before b in scene order (roots in order, depth first, children in order; components of
// one object in their order). Both must be in the same scene's tree.
bool SceneOrderLess(const Component& a, const Component& b);

// The scene's active and enabled renderers by kind, each list in scene order, kept as renderers come and
// go: a frame's render pass reads them instead of walking the whole tree. An entry is placed where scene
// order puts it when it is enabled (objects only join a tree at its end or below a parent, so the lists
// stay ordered); a move in the tree (a new parent, a sibling index) sorts them again on the next read.
class RendererList final : public SceneSystem {
 public:
  // The scene's list, made on first use.
  static RendererList& Of(Scene& scene);
  static RendererList* Find(const Scene& scene) { return scene.GetSystem<RendererList>(); }

  void Add(MeshRenderer& renderer);
  void Remove(MeshRenderer& renderer);
  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);
  // Lines and trails: one list, since strips of both share a draw in scene order.
  void AddRibbon(Component& renderer);
  void RemoveRibbon(Component& renderer);

  // The lists in scene order as the tree stands now (sorted again first when it was reordered).
  const std::vector<MeshRenderer*>& Meshes(const Scene& scene) {
    Reorder(scene);
    return meshes;
  }
  const std::vector<Component*>& Ribbons(const Scene& scene) {
    Reorder(scene);
    return ribbons;
  }
  const std::vector<ParticleSystem*>& Particles(const Scene& scene) {
    Reorder(scene);
    return particles;
  }

 private:
  template <class T>
  void Insert(std::vector<T*>& list, T& item);
  template <class T>
  static void Erase(std::vector<T*>& list, T& item);
  void Reorder(const Scene& scene);

  std::vector<MeshRenderer*> meshes;
  std::vector<Component*> ribbons;
  std::vector<ParticleSystem*> particles;
  uint32_t treeOrder = 0;  // the scene's TreeOrderVersion the lists were sorted for
};

}  // namespace engine
