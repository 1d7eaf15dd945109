#pragma once
// A tree on one scene object with probe tasks that record their hooks and answer scripted statuses.
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"

namespace bttest {

// Collects the hook calls of the probes on its object.
struct Recorder : engine::Component {
  std::vector<std::string> calls;
  std::vector<std::string> awakes;
};

// "script": statuses "S", "F", "R" for successive OnUpdate calls over the task's life; the last repeats.
template <class Base>
struct Probe : Base {
  std::string id;
  std::vector<std::string> script{"S"};
  size_t updates = 0;

  Recorder& Rec() const { return *this->Tree().GetSceneObject().template GetComponent<Recorder>(); }
  void OnAwake() override { Rec().awakes.push_back(id); }
  void OnStart() override { Rec().calls.push_back(id + ".start"); }
  engine::TaskStatus OnUpdate() override {
    const std::string& s = script[std::min(updates++, script.size() - 1)];
    Rec().calls.push_back(id + ":" + s);
    return s == "S" ? engine::TaskStatus::Success : s == "F" ? engine::TaskStatus::Failure : engine::TaskStatus::Running;
  }
  static void Reflect(engine::FieldList<Probe>& f) { f.Add("id", &Probe::id).Add("script", &Probe::script); }
};
using ProbeAction = Probe<engine::ActionTask>;
using ProbeCheck = Probe<engine::ConditionalTask>;

// Adds one to the Int variable "N" each time it runs: tasks reach their tree's variables.
struct Count : engine::ActionTask {
  engine::TaskStatus OnUpdate() override {
    Tree().SetVariable("N", Tree().GetVariable<int>("N").value_or(-100) + 1);
    return engine::TaskStatus::Success;
  }
};

inline void RegisterTestTasks(engine::TaskRegistry& tasks) {
  tasks.Register<ProbeAction>("Probe");
  tasks.Register<ProbeCheck>("Check");
  tasks.Register<Count>("Count");
}

struct Rig {
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry types;
  engine::HeadlessPlatform platform;
  engine::Scene scene{&platform};
  engine::SceneObject* object = nullptr;
  Recorder* recorder = nullptr;
  engine::BehaviorTree* tree = nullptr;
  int frame = 0;

  explicit Rig(const std::string& json = {}) {
    RegisterTestTasks(tasks);
    object = scene.CreateObject("AI");
    recorder = object->AddComponent<Recorder>();
    tree = object->AddComponent<engine::BehaviorTree>();
    if (!json.empty()) Load(json);
  }
  void Load(const std::string& json) { tree->SetTree(engine::BehaviorTreeAsset::Parse(json, "mem/tree", tasks, types)); }
  // Runs one frame and returns the probe calls made in it, space-separated.
  std::string Tick(float dt = 1 / 60.f) {
    recorder->calls.clear();
    scene.RunFrame(dt);
    ++frame;
    std::string out;
    for (const auto& c : recorder->calls) out += (out.empty() ? "" : " ") + c;
    return out;
  }
  // Runs frames until a probe call contains fragment; the frame number, or -1 within limit frames.
  int FrameOf(const std::string& fragment, int limit = 1000, float dt = 1 / 60.f) {
    for (int i = 0; i < limit; ++i)
      if (Tick(dt).find(fragment) != std::string::npos) return frame;
    return -1;
  }
};

}  // namespace bttest
