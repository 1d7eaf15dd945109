#include <gtest/gtest.h>

#include <random>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RendererList.h"
#include "engine/render/TrailRenderer.h"

namespace {

using namespace engine;

// What a walk of the whole tree finds, in scene order: the lists must always hold exactly this.
template <class Keep>
void Walk(const SceneObject& object, Keep&& keep) {
  for (const auto& c : object.Components())
    if (c->IsActiveAndEnabled()) keep(*c);
  for (const Transform* child : object.GetTransform().Children()) Walk(child->GetSceneObject(), keep);
}

struct Walked {
  std::vector<const Component*> meshes, ribbons, particles;
};

Walked WalkScene(const Scene& scene) {
  Walked out;
  for (const Transform* root : scene.Roots())
    Walk(root->GetSceneObject(), [&](const Component& c) {
      if (IsExactly<MeshRenderer>(c)) out.meshes.push_back(&c);
      if (IsExactly<LineRenderer>(c) || IsExactly<TrailRenderer>(c)) out.ribbons.push_back(&c);
      if (IsExactly<ParticleSystem>(c)) out.particles.push_back(&c);
    });
  return out;
}

template <class T>
std::vector<const Component*> AsComponents(const std::vector<T*>& list) {
  return {list.begin(), list.end()};
}

void ExpectListsAsWalked(Scene& scene, const std::string& step) {
  const Walked walked = WalkScene(scene);
  RendererList* list = RendererList::Find(scene);
  ASSERT_TRUE(list) << step;
  EXPECT_EQ(AsComponents(list->Meshes(scene)), walked.meshes) << step;
  EXPECT_EQ(AsComponents(list->Ribbons(scene)), walked.ribbons) << step;
  EXPECT_EQ(AsComponents(list->Particles(scene)), walked.particles) << step;
}

Transform& Make(Scene& scene, const char* name, Transform* parent) {
  return scene.CreateObject(name, parent)->GetTransform();
}

// Each step changes the tree or the renderers the way the game and the engine can, and the lists must
// then hold what a walk finds, in the walk's order.
TEST(RendererList, FollowsSceneOrderThroughEveryChangeOfTheTree) {
  Scene scene;
  Transform& a = Make(scene, "A", nullptr);
  Transform& b = Make(scene, "B", nullptr);
  auto* meshB = b.GetSceneObject().AddComponent<MeshRenderer>();
  ExpectListsAsWalked(scene, "one renderer");
  // Below an earlier root after a later one: scene order, not creation order.
  Transform& a1 = Make(scene, "A1", &a);
  auto* meshA1 = a1.GetSceneObject().AddComponent<MeshRenderer>();
  a1.GetSceneObject().AddComponent<LineRenderer>();
  ExpectListsAsWalked(scene, "a child of the first root, made later");
  // The object itself before its children; a second renderer of one object after its first.
  a.GetSceneObject().AddComponent<MeshRenderer>();
  a1.GetSceneObject().AddComponent<MeshRenderer>();
  b.GetSceneObject().AddComponent<TrailRenderer>();
  Transform& a0 = Make(scene, "A0", &a1);
  a0.GetSceneObject().AddComponent<ParticleSystem>();
  a.GetSceneObject().AddComponent<ParticleSystem>();
  ExpectListsAsWalked(scene, "parents, second components, all kinds");

  struct Step {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"a renderer disabled", [&] { meshA1->SetEnabled(false); }},
      {"and enabled again, back at its place", [&] { meshA1->SetEnabled(true); }},
      {"a parent deactivated", [&] { a1.GetSceneObject().SetActive(false); }},
      {"and activated again", [&] { a1.GetSceneObject().SetActive(true); }},
      {"an object moved under another parent", [&] { a1.SetParent(&b); }},
      {"a root moved to the front", [&] { b.SetSiblingIndex(0); }},
      {"a renderer enabled right after a move", [&] {
         b.SetSiblingIndex(1);
         Make(scene, "C", &a).GetSceneObject().AddComponent<MeshRenderer>();
       }},
      {"a renderer destroyed", [&] {
         scene.Destroy(meshB);
         scene.FlushDestroyed();
       }},
      {"an object with renderers below destroyed", [&] {
         scene.Destroy(&a1.GetSceneObject());
         scene.FlushDestroyed();
       }},
  };
  for (const Step& step : steps) {
    step.change();
    ExpectListsAsWalked(scene, step.name);
  }
}

// Many objects made, destroyed, enabled and moved in a fixed pseudo-random order, as a match does with
// its warriors below one parent among hundreds of siblings.
TEST(RendererList, StaysInSceneOrderUnderAChurnOfObjects) {
  Scene scene;
  std::mt19937 random(29);
  std::vector<Transform*> parents{&Make(scene, "Level", nullptr), &Make(scene, "Effects", nullptr)};
  std::vector<Ref<SceneObject>> made;
  for (int i = 0; i < 600; ++i) {
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const int what = static_cast<int>(random() % 10);
    std::vector<SceneObject*> alive;
    for (const auto& r : made)
      if (SceneObject* o = r.Get()) alive.push_back(o);
    if (what < 5 || alive.empty()) {
      Transform* parent = parents[pick(parents.size())];
      if (!alive.empty() && what == 0) parent = &alive[pick(alive.size())]->GetTransform();
      SceneObject* o = scene.CreateObject("O", parent);
      o->AddComponent<MeshRenderer>();
      if (what % 2) o->AddComponent<LineRenderer>();
      made.emplace_back(o);
    } else if (what < 8) {
      scene.Destroy(alive[pick(alive.size())]);
      scene.FlushDestroyed();
    } else if (what == 8) {
      SceneObject* o = alive[pick(alive.size())];
      o->SetActive(!o->ActiveSelf());
    } else {
      Transform& t = alive[pick(alive.size())]->GetTransform();
      t.SetSiblingIndex(static_cast<int>(pick(t.Parent() ? t.Parent()->ChildCount() : scene.Roots().size())));
    }
    ExpectListsAsWalked(scene, "step " + std::to_string(i));
  }
  ExpectListsAsWalked(scene, "at the end");
}

}  // namespace
