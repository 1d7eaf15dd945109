#include "engine/bt/BtNode.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {
namespace {

using Desc = BehaviorTreeAsset::Node;
using Kind = BehaviorTreeAsset::NodeKind;

class Composite : public BtNode {
 public:
  std::vector<std::unique_ptr<BtNode>> children;
  void Abort() override {
    BtNode::Abort();
    for (auto& c : children) c->Abort();
  }
};

// Runs children in order until one fails (failure) or all succeed (success).
class Sequence : public Composite {
  size_t index = 0;
  void Enter(TickContext&) override { index = 0; }
  TaskStatus Tick(TickContext& c) override {
    for (; index < children.size(); ++index) {
      const TaskStatus s = children[index]->Run(c);
      if (s != TaskStatus::Success) return s;
    }
    return TaskStatus::Success;
  }
};

// Runs children in order until one succeeds (success) or all fail (failure).
class Selector : public Composite {
  size_t index = 0;
  void Enter(TickContext&) override { index = 0; }
  TaskStatus Tick(TickContext& c) override {
    for (; index < children.size(); ++index) {
      const TaskStatus s = children[index]->Run(c);
      if (s != TaskStatus::Failure) return s;
    }
    return TaskStatus::Failure;
  }
};

// Ticks every unfinished child each tick: fails as soon as one fails (the others are left), succeeds
// once all have succeeded.
class Parallel : public Composite {
  std::vector<bool> done;
  void Enter(TickContext&) override { done.assign(children.size(), false); }
  TaskStatus Tick(TickContext& c) override {
    bool all = true;
    for (size_t i = 0; i < children.size(); ++i) {
      if (done[i]) continue;
      const TaskStatus s = children[i]->Run(c);
      if (s == TaskStatus::Failure) {
        for (auto& child : children) child->Abort();
        return TaskStatus::Failure;
      }
      if (s == TaskStatus::Success) {
        done[i] = true;
      } else {
        all = false;
      }
    }
    return all ? TaskStatus::Success : TaskStatus::Running;
  }
};

class Decorator : public BtNode {
 public:
  std::unique_ptr<BtNode> child;
  void Abort() override {
    BtNode::Abort();
    child->Abort();
  }
};

// Runs the child count times (0: for ever) whatever it answers, one run begun per tick at most.
class Repeat : public Decorator {
 public:
  int count = 0;

 private:
  int runs = 0;
  void Enter(TickContext&) override { runs = 0; }
  TaskStatus Tick(TickContext& c) override {
    if (child->Run(c) == TaskStatus::Running) return TaskStatus::Running;
    ++runs;
    return count > 0 && runs >= count ? TaskStatus::Success : TaskStatus::Running;
  }
};

// Runs the child again until it fails, then succeeds; one run begun per tick at most.
class UntilFailure : public Decorator {
  TaskStatus Tick(TickContext& c) override {
    return child->Run(c) == TaskStatus::Failure ? TaskStatus::Success : TaskStatus::Running;
  }
};

class Invert : public Decorator {
  TaskStatus Tick(TickContext& c) override {
    const TaskStatus s = child->Run(c);
    if (s == TaskStatus::Running) return s;
    return s == TaskStatus::Success ? TaskStatus::Failure : TaskStatus::Success;
  }
};

class Succeeder : public Decorator {
  TaskStatus Tick(TickContext& c) override {
    return child->Run(c) == TaskStatus::Running ? TaskStatus::Running : TaskStatus::Success;
  }
};

// Succeeds at the first tick by which the frame time of the ticks after the entering one adds up to
// its duration. The duration is fixed when the wait is entered.
class Wait : public BtNode {
 public:
  BehaviorTreeAsset::Seconds min, max;
  bool random = false;

 private:
  // Absorbs the rounding of summed frame times, so that 60 frames of 1/60 s make one second.
  static constexpr double kSlack = 1e-5;
  double duration = 0, elapsed = 0;
  bool entering = false;

  static float Read(const BehaviorTreeAsset::Seconds& s, const TickContext& c) {
    if (s.variable < 0) return s.value;
    const float* v = c.variables[static_cast<size_t>(s.variable)].Get<float>();
    return v ? *v : 0.0f;
  }
  void Enter(TickContext& c) override {
    const float lo = Read(min, c);
    const float seconds = random ? c.random.Range(lo, Read(max, c)) : lo;
    duration = seconds > 0 ? seconds : 0;  // negative and NaN values from variables wait no time
    elapsed = 0;
    entering = true;
  }
  TaskStatus Tick(TickContext& c) override {
    if (!entering) elapsed += c.deltaTime;
    entering = false;
    return elapsed + kSlack >= duration ? TaskStatus::Success : TaskStatus::Running;
  }
};

class TaskNode : public BtNode {
 public:
  std::unique_ptr<Task> task;
  bool conditional = false;
  const std::string* typeName = nullptr;

 private:
  bool reported = false;
  void Enter(TickContext&) override { task->OnStart(); }
  TaskStatus Tick(TickContext& c) override {
    const TaskStatus s = task->OnUpdate();
    if (s != TaskStatus::Running || !conditional) return s;
    if (!reported) {
      reported = true;
      Log::Error(c.tree.Describe() + ": conditional task \"" + *typeName + "\" answered Running; counted as failure");
    }
    return TaskStatus::Failure;
  }
};

}  // namespace

std::unique_ptr<BtNode> BuildNode(const Desc& desc, BehaviorTree& tree, std::vector<Task*>& tasks) {
  auto build = [&](const Desc& child) { return BuildNode(child, tree, tasks); };
  auto composite = [&](auto node) {
    for (const Desc& child : desc.children) node->children.push_back(build(child));
    return std::unique_ptr<BtNode>(std::move(node));
  };
  auto decorator = [&](auto node) {
    node->child = build(desc.children.at(0));
    return node;
  };
  switch (desc.kind) {
    case Kind::Sequence: return composite(std::make_unique<Sequence>());
    case Kind::Selector: return composite(std::make_unique<Selector>());
    case Kind::Parallel: return composite(std::make_unique<Parallel>());
    case Kind::Repeat: {
      auto node = decorator(std::make_unique<Repeat>());
      node->count = desc.count;
      return node;
    }
    case Kind::Invert: return decorator(std::make_unique<Invert>());
    case Kind::UntilFailure: return decorator(std::make_unique<UntilFailure>());
    case Kind::Succeeder: return decorator(std::make_unique<Succeeder>());
    case Kind::Wait:
    case Kind::RandomWait: {
      auto node = std::make_unique<Wait>();
      node->min = desc.seconds;
      node->max = desc.maxSeconds;
      node->random = desc.kind == Kind::RandomWait;
      return node;
    }
    case Kind::Task: {
      auto node = std::make_unique<TaskNode>();
      node->task = desc.task->Create(tree, desc.fields);
      node->conditional = desc.task->Kind() == TaskKind::Conditional;
      node->typeName = &desc.task->Name();
      tasks.push_back(node->task.get());
      return node;
    }
  }
  return nullptr;
}

}  // namespace engine
