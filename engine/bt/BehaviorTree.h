#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/bt/BehaviorTreeAsset.h"
#include "engine/bt/Task.h"
#include "engine/bt/Variable.h"
#include "engine/core/Component.h"

namespace engine {

class ComponentRegistry;
class BtNode;

// Runs one behaviour tree asset on its scene object, one tick per frame in Update.
//
// Rules the game can rely on:
// - Disabled (or on an inactive object) the tree does nothing. Enabled again it resumes where it
//   was: the running branch continues from the node that was running, and a running wait keeps the
//   time it had left (waits count the frame time of ticks, not the time spent disabled).
// - Every task's OnAwake runs once, at the first tick of the tree; OnStart each time a task is
//   entered; OnUpdate every tick while it runs, starting with the tick that entered it.
// - Composites move on to the next child within the same tick. Repeat and UntilFailure begin at most
//   one run of their child per tick, so a child that finishes at once cannot hang the frame.
// - When the root finishes, the tree is complete and stays idle (wrap the root in a Repeat to run
//   for ever); SetTree starts afresh.
// - A missing or refused tree leaves the component idle.
class BehaviorTree : public Component {
 public:
  BehaviorTree();
  ~BehaviorTree() override;

  // Template field: "tree", the resource path of the tree asset.
  static void Reflect(FieldList<BehaviorTree>& fields);

  // Replaces the tree and starts it afresh: new tasks, variables at their declared values. Refused
  // (logged) while the tree is ticking.
  void SetTree(std::shared_ptr<const BehaviorTreeAsset> asset);
  // The assigned asset (refused ones included); null when none.
  const std::shared_ptr<const BehaviorTreeAsset>& Asset() const { return asset; }
  // Whether a usable tree is assigned.
  bool HasTree() const { return root != nullptr; }
  // Whether the root has finished; Status() then tells how.
  bool IsComplete() const { return complete; }
  TaskStatus Status() const { return status; }

  // Sets a declared variable from a value of its type's C++ type. An undeclared name or a value of
  // another type is logged, naming the tree and the variable; nothing changes. True when set.
  template <class T>
  bool SetVariable(std::string_view name, T value) {
    static_assert(!std::is_same_v<T, Variable>, "a Variable goes through SetVariable(name, const Variable&)");
    const int i = SlotIndex(name, "SetVariable");
    if (i < 0) return false;
    Variable& slot = variables[static_cast<size_t>(i)];
    if (!slot.Type().Holds<T>()) return WrongType(name, slot, "SetVariable", ForeignValue(typeid(T)));
    slot.value = std::move(value);
    return true;
  }
  bool SetVariable(std::string_view name, const char* value) { return SetVariable(name, std::string(value)); }
  // Sets a declared variable from a variable of the same declared type (see VariableType::Make).
  bool SetVariable(std::string_view name, const Variable& value);
  // A copy of a declared variable's value; none, logged like SetVariable, when undeclared or of another type.
  template <class T>
  std::optional<T> GetVariable(std::string_view name) const {
    const int i = SlotIndex(name, "GetVariable");
    if (i < 0) return std::nullopt;
    const Variable& slot = variables[static_cast<size_t>(i)];
    if (const T* value = slot.Get<T>()) return *value;
    WrongType(name, slot, "GetVariable", ForeignValue(typeid(T)));
    return std::nullopt;
  }
  // The declared variable of this name, or null; never logs.
  const Variable* FindVariable(std::string_view name) const;

  // 'BehaviorTree "<path>" on '<object>'', how messages name this tree.
  std::string Describe() const;

  // Builds the tree named by the "tree" field.
  void Awake() override;
  // One tick of the tree: set-up of every task first, the very first time.
  void Update() override;

 private:
  // Index of the declared variable; -1, logged, when there is none.
  int SlotIndex(std::string_view name, const char* operation) const;
  bool WrongType(std::string_view name, const Variable& slot, const char* operation, const std::string& given) const;
  static std::string ForeignValue(const std::type_info& type);
  void Build();

  std::shared_ptr<const BehaviorTreeAsset> asset;
  std::unique_ptr<BtNode> root;
  std::vector<Task*> tasks;  // owned by the nodes under root
  std::vector<Variable> variables;
  bool awake = false;
  bool complete = false;
  bool ticking = false;
  TaskStatus status = TaskStatus::Running;
};

// Registers BehaviorTree as "BehaviorTree".
void RegisterBehaviorTreeComponents(ComponentRegistry& registry);

}  // namespace engine
