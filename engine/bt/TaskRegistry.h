#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/bt/Task.h"

namespace engine {

// Whether a custom task type derives from ConditionalTask or from ActionTask.
enum class TaskKind { Conditional, Action };

// A custom task type as tree assets name it: how to make one and how to read its authored fields.
class TaskType {
 public:
  using Setter = std::function<void(Task&, const ResolveContext&)>;

  const std::string& Name() const { return name; }
  TaskKind Kind() const { return kind; }
  // Reads a node's members (all but "type") into setters.
  const EntryReader<Task>& Reader() const { return *reader; }
  // A new task of this type running in tree, with its authored fields applied (references are child
  // paths from the tree's scene object).
  std::unique_ptr<Task> Create(BehaviorTree& tree, const std::vector<Setter>& fields) const;

 private:
  friend class TaskRegistry;
  std::string name;
  TaskKind kind = TaskKind::Action;
  std::function<std::unique_ptr<Task>()> create;
  std::shared_ptr<const EntryReader<Task>> reader;
};

// The custom task types tree assets may name. Register every type before loading trees that use it;
// the registry must outlive those trees.
class TaskRegistry {
 public:
  // T derives from ConditionalTask or ActionTask and has a default constructor; its authored fields come from
  // a static Reflect(FieldList<T>&) when it has one. A taken or built-in node name is an error: false.
  // The caller reads fields, so it includes JsonFields.h.
  template <class T>
  bool Register(std::string name) {
    static_assert(std::is_base_of_v<ConditionalTask, T> || std::is_base_of_v<ActionTask, T>,
                  "a task type derives from ConditionalTask or ActionTask");
    auto type = std::make_unique<TaskType>();
    type->name = name;
    type->kind = std::is_base_of_v<ConditionalTask, T> ? TaskKind::Conditional : TaskKind::Action;
    type->create = [] { return std::make_unique<T>(); };
    type->reader = std::make_shared<const EntryReaderOf<Task, T>>("unknown member");
    return Add(std::move(type));
  }
  // The type of this name; null when none.
  const TaskType* Find(std::string_view name) const;

 private:
  bool Add(std::unique_ptr<TaskType> type);
  std::map<std::string, std::unique_ptr<TaskType>, std::less<>> types;
};

}  // namespace engine
