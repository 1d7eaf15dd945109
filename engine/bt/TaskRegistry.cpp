/*
 * Keeps custom task types under unique names and turns them into tasks bound to a tree.
 */
#include "engine/bt/TaskRegistry.h"

#include "engine/bt/BehaviorTree.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"

namespace engine {

std::unique_ptr<Task> TaskType::Create(BehaviorTree& tree, const std::vector<Setter>& fields) const {
  std::unique_ptr<Task> task = create();
  // Set only after construction, so a task's constructor must not call Tree().
  task->tree = &tree;
  const ResolveContext rc{&tree.GetSceneObject()};
  for (const auto& set : fields) set(*task, rc);
  return task;
}

bool TaskRegistry::Add(std::unique_ptr<TaskType> type) {
  const std::string& name = type->name;
  if (name.empty() || types.count(name) || IsBuiltInNodeType(name)) {
    ProgrammerError("TaskRegistry: task type name \"" + name + "\" is empty, built in or already taken");
    return false;
  }
  // The key is a copy; name itself lives in the heap object, which moving the pointer leaves in
  // place.
  types.emplace(name, std::move(type));
  return true;
}

const TaskType* TaskRegistry::Find(std::string_view name) const {
  auto it = types.find(name);
  return it == types.end() ? nullptr : it->second.get();
}

}  // namespace engine
