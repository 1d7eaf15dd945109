#pragma once
// The running form of a tree's nodes, built per component from its asset. Internal to the runtime.
#include <memory>
#include <vector>

#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/bt/Task.h"

namespace engine {

class BehaviorTree;
class Random;

// What one tick hands down the tree.
struct TickContext {
  float deltaTime;
  Random& random;
  const std::vector<Variable>& variables;
  const BehaviorTree& tree;
};

class BtNode {
 public:
  virtual ~BtNode() = default;
  // One tick; enters the node first when it is not running.
  TaskStatus Run(TickContext& c) {
    if (!running) {
      running = true;
      Enter(c);
    }
    const TaskStatus s = Tick(c);
    running = s == TaskStatus::Running;
    return s;
  }
  // Leaves the node and everything under it, so that the next Run enters afresh.
  virtual void Abort() { running = false; }

 protected:
  virtual void Enter(TickContext&) {}
  virtual TaskStatus Tick(TickContext& c) = 0;

 private:
  bool running = false;
};

// Builds the running nodes of desc for tree; the custom tasks made are appended to tasks.
std::unique_ptr<BtNode> BuildNode(const BehaviorTreeAsset::Node& desc, BehaviorTree& tree, std::vector<Task*>& tasks);

}  // namespace engine
