#pragma once
// What each fuzz target does with one input, shared with the regression tests so that a saved
// crashing input goes through exactly the path that found it. Every input is read through a reader's
// public entry point with representative types registered: typed fields, Ref fields, asset
// references. The store root is fuzz/store, a few small assets that inputs may name.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/audio/AudioClip.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Texture.h"
#include "fuzz/Input.h"

namespace fuzzing {

enum class Side { Player, AI, Neutral };
enum class Grade : uint8_t { Low = 1, High = 200 };

// A configuration record nesting every kind of field the strict reader supports.
struct Wave {
  int count = 0;
  float delay = 0;
  std::string unit;
  Side side = Side::Neutral;
  std::vector<engine::Vec3> points;
  static void Reflect(engine::FieldList<Wave>& f) {
    f.Add("count", &Wave::count).Add("delay", &Wave::delay).Add("unit", &Wave::unit).Add("side", &Wave::side)
        .Add("points", &Wave::points);
  }
};
struct Limits {
  int64_t big = 0;
  uint64_t huge = 0;
  uint32_t small = 0;
  int16_t tiny = 0;
  uint8_t byte = 0;
  double ratio = 0;
  static void Reflect(engine::FieldList<Limits>& f) {
    f.Add("big", &Limits::big).Add("huge", &Limits::huge).Add("small", &Limits::small).Add("tiny", &Limits::tiny)
        .Add("byte", &Limits::byte).Add("ratio", &Limits::ratio);
  }
};
struct LevelConfig {
  int level = 0;
  float speed = 0;
  bool enabled = false;
  std::string title;
  engine::Vec2 size{0, 0};
  engine::Vec3 origin{0, 0, 0};
  engine::Vec4 color{1, 1, 1, 1};
  engine::Quat facing{1, 0, 0, 0};
  Side side = Side::Neutral;
  Grade grade = Grade::Low;
  std::vector<int> levels;
  std::vector<std::string> names;
  std::vector<Wave> waves;
  std::vector<std::vector<float>> grid;
  Wave boss;
  Limits limits;
  std::shared_ptr<const engine::Template> prefab;
  std::shared_ptr<const Wave> sharedWave;
  engine::Json extra;
  static void Reflect(engine::FieldList<LevelConfig>& f) {
    f.Add("level", &LevelConfig::level).Add("speed", &LevelConfig::speed).Add("enabled", &LevelConfig::enabled)
        .Add("title", &LevelConfig::title).Add("size", &LevelConfig::size).Add("origin", &LevelConfig::origin)
        .Add("color", &LevelConfig::color).Add("facing", &LevelConfig::facing).Add("side", &LevelConfig::side)
        .Add("grade", &LevelConfig::grade).Add("levels", &LevelConfig::levels).Add("names", &LevelConfig::names)
        .Add("waves", &LevelConfig::waves).Add("grid", &LevelConfig::grid).Add("boss", &LevelConfig::boss)
        .Add("limits", &LevelConfig::limits).Add("prefab", &LevelConfig::prefab)
        .Add("sharedWave", &LevelConfig::sharedWave).Add("extra", &LevelConfig::extra);
  }
};

// A component with typed fields, references into its instance and asset references; it uses them
// the way game components do, so a reference resolved wrongly shows up under the sanitizers.
struct Unit : engine::Component {
  int hp = 0;
  float speed = 0;
  bool armed = false;
  std::string label;
  engine::Vec3 offset{0, 0, 0};
  engine::Quat turn{1, 0, 0, 0};
  engine::Vec4 tint{1, 1, 1, 1};
  Side side = Side::Neutral;
  std::vector<int> levels;
  std::vector<engine::Vec3> path;
  engine::Ref<engine::Transform> art;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<Unit> buddy;
  std::vector<engine::Ref<engine::Transform>> points;
  std::shared_ptr<const engine::Template> spawn;
  std::shared_ptr<const Wave> wave;
  bool spawned = false;

  static void Reflect(engine::FieldList<Unit>& f) {
    f.Add("hp", &Unit::hp).Add("speed", &Unit::speed).Add("armed", &Unit::armed).Add("label", &Unit::label)
        .Add("offset", &Unit::offset).Add("turn", &Unit::turn).Add("tint", &Unit::tint).Add("side", &Unit::side)
        .Add("levels", &Unit::levels).Add("path", &Unit::path).Add("art", &Unit::art).Add("target", &Unit::target)
        .Add("buddy", &Unit::buddy).Add("points", &Unit::points).Add("spawn", &Unit::spawn).Add("wave", &Unit::wave);
  }
  void Awake() override {
    if (art) art->SetLocalPosition(offset);
  }
  void Start() override {
    if (target) target->SetActive(armed);
  }
  void Update() override {
    if (buddy && buddy.Get() != this) buddy->hp += hp;
    engine::Vec3 sum{0, 0, 0};
    for (auto& p : points)
      if (p) sum += p->Position();
    for (const auto& p : path) sum += p;
    GetTransform().SetLocalPosition(sum * speed);
    GetTransform().SetLocalRotation(turn);
    if (wave && !wave->points.empty()) GetTransform().LookAt(wave->points.front());
    // One copy only: an instance spawning itself would otherwise grow every frame.
    if (spawn && !spawned) {
      spawned = true;
      engine::InstantiateParams params;
      params.parent = &GetTransform();
      spawn->Instantiate(GetScene(), params);
    }
  }
};

// Takes over Unit's fields and adds its own, as derived game components do.
struct Soldier : Unit {
  int rank = 0;
  engine::Ref<Unit> leader;
  static void Reflect(engine::FieldList<Soldier>& f) {
    f.Inherit<Unit>().Add("rank", &Soldier::rank).Add("leader", &Soldier::leader);
  }
  void LateUpdate() override {
    if (leader && leader.Get() != this) rank = leader->hp;
  }
};

// A component with no fields: any member but "type" is an error.
struct Marker : engine::Component {};

// Custom behaviour-tree tasks with authored fields of several kinds.
struct Step : engine::ActionTask {
  std::vector<std::string> script{"S"};
  int repeat = 0;
  float weight = 0;
  Side side = Side::Neutral;
  engine::Ref<engine::Transform> mark;
  std::shared_ptr<const engine::Template> prefab;
  size_t runs = 0;
  static void Reflect(engine::FieldList<Step>& f) {
    f.Add("script", &Step::script).Add("repeat", &Step::repeat).Add("weight", &Step::weight).Add("side", &Step::side)
        .Add("mark", &Step::mark).Add("prefab", &Step::prefab);
  }
  engine::TaskStatus OnUpdate() override {
    if (mark) mark->SetLocalPosition({weight, 0, 0});
    Tree().SetVariable("Count", Tree().GetVariable<int>("Count").value_or(0) + 1);
    const std::string& s = script.empty() ? std::string("S") : script[std::min(runs++, script.size() - 1)];
    return s == "F" ? engine::TaskStatus::Failure : s == "R" ? engine::TaskStatus::Running : engine::TaskStatus::Success;
  }
};
struct Check : engine::ConditionalTask {
  std::string variable;
  bool expect = true;
  static void Reflect(engine::FieldList<Check>& f) { f.Add("variable", &Check::variable).Add("expect", &Check::expect); }
  engine::TaskStatus OnUpdate() override {
    const engine::Variable* v = Tree().FindVariable(variable);
    const bool* b = v ? v->Get<bool>() : nullptr;
    if (!v) return engine::TaskStatus::Running;  // a fault the tree must report, not crash on
    return (b && *b == expect) ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
  }
};
struct Idle : engine::ActionTask {
  engine::TaskStatus OnUpdate() override { return engine::TaskStatus::Running; }
};

// Registries, store and platform for one input; fresh each time so no input sees another's caches.
// The store reads the input first, then the fuzz store's assets.
struct World {
  engine::ComponentRegistry components;
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry variableTypes;
  engine::HeadlessPlatform platform;
  std::unique_ptr<engine::ResourceStore> store;

  explicit World(std::string_view input = {}) {
    components.Register<Unit>("Unit");
    components.Register<Soldier>("Soldier");
    components.Register<Marker>("Marker");
    engine::RegisterBehaviorTreeComponents(components);
    tasks.Register<Step>("Step");
    tasks.Register<Check>("Check");
    tasks.Register<Idle>("Idle");
    variableTypes.Register<engine::Ref<engine::SceneObject>>("SharedObject");
    store = std::make_unique<engine::ResourceStore>(std::vector<std::string>{WriteInput(input), WB_FUZZ_STORE_DIR},
                                                    components);
    engine::RegisterBehaviorTreeKind(*store, tasks, variableTypes);
  }
};

// Each Run function answers whether the reader accepted the input.

// Loads the input through the store's LoadTemplate, then instantiates it twice (as a root, and under
// a parent at a given pose), runs frames and destroys everything.
inline bool RunTemplate(std::string_view text) {
  World world(text);
  auto parsed = world.store->LoadTemplate(kInputPath);
  if (!parsed) return false;
  engine::Scene scene(&world.platform);
  engine::SceneObject* holder = scene.CreateObject("Holder");
  engine::SceneObject* first = parsed->Instantiate(scene);
  engine::SceneObject* second = parsed->Instantiate(
      scene, {.parent = &holder->GetTransform(), .position = engine::Vec3(1, 2, 3),
              .rotation = engine::EulerToQuat({0, 90, 0})});
  scene.RunFrame(1 / 60.f);
  scene.Destroy(first);
  scene.RunFrame(1 / 60.f);
  scene.Destroy(second);
  scene.Destroy(holder);
  scene.RunFrame(1 / 60.f);
  return true;
}

// Loads the input as a configuration record through the store's LoadRecord.
inline bool RunRecord(std::string_view text) {
  World world(text);
  return engine::LoadRecord<LevelConfig>(*world.store, kInputPath) != nullptr;
}

// Loads the input as a tree asset through the store (as a template's "tree" field does), runs it on a tree component for a few seconds of frames, then destroys it.
inline bool RunBehaviorTree(std::string_view text) {
  World world(text);
  auto asset = world.store->Load<engine::BehaviorTreeAsset>(kInputPath);
  if (!asset || asset->IsRefused()) return false;
  engine::Scene scene(&world.platform);
  engine::SceneObject* object = scene.CreateObject("AI");
  scene.CreateObject("Mark", &object->GetTransform());
  auto* tree = object->AddComponent<engine::BehaviorTree>();
  tree->SetTree(asset);
  for (int i = 0; i < 30; ++i) scene.RunFrame(0.25f);
  scene.Destroy(object);
  scene.RunFrame(0.25f);
  return true;
}

// Decodes the input as a texture file (the decoded pixels are copied out whole, under the sanitizers).
inline bool RunPng(std::string_view bytes) {
  std::string error;
  return engine::DecodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), error).has_value();
}

// Decodes the input as a sound file (every sample SDL hands back is converted, under the sanitizers).
inline bool RunWav(std::string_view bytes) {
  std::string error;
  return engine::DecodeWav(bytes, "Input", error) != nullptr;
}

inline bool RunOgg(std::string_view bytes) {
  std::string error;
  return engine::DecodeOgg(bytes, "Input", error) != nullptr;
}

}  // namespace fuzzing
