#pragma once

namespace engine {

class BehaviorTree;

// What a node answers when ticked.
enum class TaskStatus { Success, Failure, Running };

// Base of the custom task types a game registers (derive from ConditionalTask or ActionTask). The runtime
// calls the hooks; a task never calls them itself.
class Task {
 public:
  virtual ~Task() = default;

  // Set-up, once per tree, at its first tick (after it was first enabled).
  virtual void OnAwake() {}
  // Each time the task is entered, right before its first OnUpdate of that run.
  virtual void OnStart() {}
  // Each tick while the task runs, starting with the tick that entered it.
  virtual TaskStatus OnUpdate() = 0;

  // The tree component this task runs in, with its scene object and variables.
  BehaviorTree& Tree() const { return *tree; }

 private:
  friend class TaskType;
  BehaviorTree* tree = nullptr;  // the tree owns its tasks, so this never dangles
};

// A task that answers within its tick: success or failure. Running is a fault, counted as failure.
class ConditionalTask : public Task {};

// A task that acts; it may stay running over several ticks.
class ActionTask : public Task {};

}  // namespace engine
