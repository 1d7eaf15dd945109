#include "engine/render/RendererList.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

int DepthOf(const Transform* t) {
  int depth = 0;
  for (; t->Parent(); t = t->Parent()) ++depth;
  return depth;
}

// Whether sibling a comes before sibling b. Looks from both ends at once: the first of the two met from
// the front is the earlier, the first met from the back the later, so a newcomer at the end of a long
// list of siblings (a warrior among hundreds) is placed at once.
bool SiblingLess(const std::vector<Transform*>& siblings, const Transform* a, const Transform* b) {
  size_t front = 0, back = siblings.size();
  while (front < back) {
    const Transform* first = siblings[front++];
    if (first == a) return true;
    if (first == b) return false;
    if (front == back) break;
    const Transform* last = siblings[--back];
    if (last == a) return false;
    if (last == b) return true;
  }
  return false;
}

}  // namespace

bool SceneOrderLess(const Component& a, const Component& b) {
  if (&a == &b) return false;
  const SceneObject& objectA = a.GetSceneObject();
  const SceneObject& objectB = b.GetSceneObject();
  if (&objectA == &objectB) {
    for (const auto& c : objectA.Components()) {
      if (c.get() == &a) return true;
      if (c.get() == &b) return false;
    }
    return false;
  }
  const Transform* ta = &objectA.GetTransform();
  const Transform* tb = &objectB.GetTransform();
  int depthA = DepthOf(ta), depthB = DepthOf(tb);
  for (; depthA > depthB; --depthA) ta = ta->Parent();
  if (ta == tb) return false;  // b's object holds a's, and comes first
  for (; depthB > depthA; --depthB) tb = tb->Parent();
  if (tb == ta) return true;
  while (ta->Parent() != tb->Parent()) {
    ta = ta->Parent();
    tb = tb->Parent();
  }
  const Transform* parent = ta->Parent();
  return SiblingLess(parent ? parent->Children() : a.GetScene().Roots(), ta, tb);
}

RendererList& RendererList::Of(Scene& scene) {
  if (auto* list = Find(scene)) return *list;
  return scene.AddSystem<RendererList>();
}

void RendererList::Add(MeshRenderer& renderer) { Insert(meshes, renderer); }
void RendererList::Remove(MeshRenderer& renderer) { Erase(meshes, renderer); }
void RendererList::Add(ParticleSystem& system) { Insert(particles, system); }
void RendererList::Remove(ParticleSystem& system) { Erase(particles, system); }
void RendererList::AddRibbon(Component& renderer) { Insert(ribbons, renderer); }
void RendererList::RemoveRibbon(Component& renderer) { Erase(ribbons, renderer); }

template <class T>
void RendererList::Insert(std::vector<T*>& list, T& item) {
  Reorder(item.GetScene());
  const auto less = [](const T* x, const T* y) { return SceneOrderLess(*x, *y); };
  // Most arrive last in scene order (new objects join the end of their parent's children).
  if (list.empty() || less(list.back(), &item)) {
    list.push_back(&item);
    return;
  }
  list.insert(std::upper_bound(list.begin(), list.end(), &item, less), &item);
}

template <class T>
void RendererList::Erase(std::vector<T*>& list, T& item) {
  const auto it = std::find(list.begin(), list.end(), &item);
  if (it != list.end()) list.erase(it);
}

void RendererList::Reorder(const Scene& scene) {
  if (scene.TreeOrderVersion() == treeOrder) return;
  treeOrder = scene.TreeOrderVersion();
  const auto sort = [](auto& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto* x, const auto* y) { return SceneOrderLess(*x, *y); });
  };
  sort(meshes);
  sort(ribbons);
  sort(particles);
}

}  // namespace engine
