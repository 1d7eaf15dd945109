/*
 * Measures three basic costs of the engine: building a ten-object template into a scene, a frame
 * over many updating components, and resolving refs of which half are dead. Health, Mover and
 * Label give the template reflected fields of several kinds, from numbers and vectors to refs.
 * TenObjectTemplate writes JSON whose type names must match the names registered in
 * BM_InstantiateTemplate and whose keys must match those in the Reflect functions. Each benchmark
 * fills its own scene before the timed loop, so setup stays out of the figures.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

using engine::Json;

struct Health : engine::Component {
  int hp = 0;
  float regen = 0;
  bool shielded = false;
  engine::Ref<engine::Transform> art;
  static void Reflect(engine::FieldList<Health>& f) {
    f.Add("hp", &Health::hp).Add("regen", &Health::regen).Add("shielded", &Health::shielded).Add("art", &Health::art);
  }
};
struct Mover : engine::Component {
  float speed = 0;
  engine::Vec3 direction{0, 0, 0};
  int lane = 0;
  engine::Ref<engine::SceneObject> target;
  static void Reflect(engine::FieldList<Mover>& f) {
    f.Add("speed", &Mover::speed).Add("direction", &Mover::direction).Add("lane", &Mover::lane).Add("target", &Mover::target);
  }
};
struct Label : engine::Component {
  std::string text;
  engine::Vec4 color{1, 1, 1, 1};
  float size = 0;
  engine::Ref<Health> source;
  static void Reflect(engine::FieldList<Label>& f) {
    f.Add("text", &Label::text).Add("color", &Label::color).Add("size", &Label::size).Add("source", &Label::source);
  }
};

// Appending (rather than operator+ on a literal) sidesteps a GCC 12 -Wrestrict false positive at -O3.
std::string Name(char prefix, int i) {
  std::string name(1, prefix);
  name += std::to_string(i);
  return name;
}

// Ten objects (a root and nine children, the last holding "Art"), three components each.
Json TenObjectTemplate() {
  // The same path serves Health's art, a Transform ref, and Mover's target, a SceneObject ref, so
  // one string is resolved to two kinds of target.
  auto components = [](const std::string& ref) {
    return Json::array({
        Json{{"type", "Health"}, {"hp", 100}, {"regen", 0.5}, {"shielded", true}, {"art", ref}},
        Json{{"type", "Mover"}, {"speed", 2.5}, {"direction", {0, 0, 1}}, {"lane", 3}, {"target", ref}},
        Json{{"type", "Label"}, {"text", "House"}, {"color", {1, 0.5, 0.25, 1}}, {"size", 24}, {"source", ""}},
    });
  };
  Json root{{"name", "Root"}, {"components", components("C8")}, {"children", Json::array()}};
  // Paths are relative to the object that holds the component: the root reaches the ninth child as
  // C8, its siblings as ../C8. Changing the number of children means changing both paths and the
  // index tested here.
  for (int i = 0; i < 9; ++i)
    root["children"].push_back(Json{{"name", Name('C', i)},
                                    {"position", {i, 0, 0}},
                                    {"components", components(i == 8 ? "" : "../C8")}});
  return root;
}

void BM_InstantiateTemplate(benchmark::State& state) {
  engine::ComponentRegistry registry;
  registry.Register<Health>("Health");
  registry.Register<Mover>("Mover");
  registry.Register<Label>("Label");
  engine::ResourceStore store("/nonexistent", registry);
  auto tmpl = engine::ParseTemplate(TenObjectTemplate(), "bench/Ten", store);
  // One root and nine children make 10. A template of another size would give a figure that cannot
  // be compared, so the run ends here with an error.
  if (!tmpl || tmpl->ObjectCount() != 10) {
    state.SkipWithError("template did not parse");
    return;
  }
  engine::Scene scene;
  engine::SceneObject* parent = scene.CreateObject("Level");
  int made = 0;
  for (auto _ : state) {
    engine::SceneObject* o = tmpl->Instantiate(scene, {.parent = &parent->GetTransform(),
                                                       .position = engine::Vec3(1, 0, 2),
                                                       .rotation = engine::Quat(1, 0, 0, 0)});
    benchmark::DoNotOptimize(o);
    // At 1000 copies of ten objects the parent holds 10,000 objects below it. Clearing them
    // happens with the clock stopped, so the figure holds instantiation alone.
    if (++made == 1000) {  // keep the scene at a realistic size
      state.PauseTiming();
      for (engine::Transform* child : parent->GetTransform().Children()) scene.Destroy(&child->GetSceneObject());
      scene.RunFrame(1 / 60.f);  // as a game would: pending starts drained, destruction carried out
      made = 0;
      state.ResumeTiming();
    }
  }
  // An item is one whole template of ten objects, not one object.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

struct Ticker : engine::Component {
  float acc = 0;
  // A single addition, so that the figure is mostly the cost of reaching each component.
  void Update() override { acc += 1.0f; }
};

void BM_Tick10k(benchmark::State& state) {
  engine::Scene scene;
  const int count = static_cast<int>(state.range(0));
  // One object per component: the spread-out case.
  for (int i = 0; i < count; ++i) scene.CreateObject(Name('O', i))->AddComponent<Ticker>();
  // Run before the loop so that the one-time starts are not counted as ticking.
  scene.RunFrame(1 / 60.f);  // starts
  for (auto _ : state) scene.RunFrame(1 / 60.f);
  // Counting components rather than frames gives a rate per component, comparable between
  // different arguments.
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Tick10k)->Arg(10000)->Unit(benchmark::kMillisecond);

// Reading refs: what every way, warrior and window does many times a frame. Half of them name objects
// already destroyed, so both answers of the lookup are on the path.
void BM_RefGet(benchmark::State& state) {
  engine::Scene scene;
  const int count = static_cast<int>(state.range(0));
  std::vector<engine::Ref<Ticker>> refs;
  for (int i = 0; i < count; ++i) refs.emplace_back(scene.CreateObject(Name('R', i))->AddComponent<Ticker>());
  // Even indices go, so with 10,000 refs 5,000 stay live. Each ref is read here once, before its
  // own object is destroyed.
  for (int i = 0; i < count; i += 2) scene.Destroy(&refs[static_cast<size_t>(i)]->GetSceneObject());
  // The destruction has to be carried out before timing, or the loop would not be reading refs to
  // objects already gone.
  scene.FlushDestroyed();
  for (auto _ : state) {
    int live = 0;
    for (const auto& ref : refs) live += ref.Get() != nullptr;
    // Without a use of the sum the compiler could drop the whole lookup loop.
    benchmark::DoNotOptimize(live);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RefGet)->Arg(10000);

}  // namespace
