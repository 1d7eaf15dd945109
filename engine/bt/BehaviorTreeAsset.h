#pragma once
// A behaviour tree as authored: JSON text with declared variables and a root node, parsed and checked
// once, shared by every tree component that runs it.
//
//   {"variables": [{"name": "AttackDelay", "type": "Float", "value": 1.5},
//                  {"name": "Attacker", "type": "SharedBuilding"}],
//    "root": {"type": "Sequence", "children": [
//      {"type": "Wait", "seconds": {"var": "AttackDelay"}},
//      {"type": "Repeat", "forever": true, "child": {"type": "Sequence", "children": [
//        {"type": "FindAttackTarget"}, {"type": "Attack"},
//        {"type": "RandomWait", "min": {"var": "MinRD"}, "max": 3}]}}]}}
//
// Node types: composites "Sequence", "Selector", "Parallel" ("children": a non-empty array);
// decorators "Repeat" ("count": n >= 1, or "forever": true), "Invert", "UntilFailure", "Succeeder"
// ("child": a node); "Wait" ("seconds"), "RandomWait" ("min", "max"), where seconds are a number >= 0
// or {"var": name} of a declared Float variable read when the wait is entered; and the custom task
// types of a TaskRegistry, whose other members are the task's fields. "value" is optional and only
// for the built-in variable types "Float", "Int", "Bool", "String".
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/TaskRegistry.h"
#include "engine/bt/Variable.h"

namespace engine {

class ResourceStore;

// True for the names of the node types the runtime provides ("Sequence", "Wait", ...).
bool IsBuiltInNodeType(std::string_view name);

// One parsed tree asset: its variable declarations and its node tree, immutable once parsed.
class BehaviorTreeAsset {
 public:
  // The node types; Task is any custom task type.
  enum class NodeKind { Sequence, Selector, Parallel, Repeat, Invert, UntilFailure, Succeeder, Wait, RandomWait, Task };
  // Seconds of a wait: a fixed number, or the variable at this index when variable >= 0.
  struct Seconds {
    float value = 0;
    int variable = -1;
  };
  // One authored node, checked.
  struct Node {
    NodeKind kind = NodeKind::Sequence;
    std::vector<Node> children;  // one for decorators
    int count = 0;               // Repeat: iterations; 0 repeats forever
    Seconds seconds, maxSeconds; // Wait: seconds; RandomWait: seconds (min) to maxSeconds
    const TaskType* task = nullptr;
    std::vector<TaskType::Setter> fields;
  };
  // A declared variable: name, type and the value it starts with.
  struct VariableDecl {
    std::string name;
    const VariableType* type = nullptr;
    std::any initial;  // empty: the type's default
  };

  // Parses text; null after logging every fault as "path: key: message". The registries must
  // outlive the asset.
  static std::shared_ptr<const BehaviorTreeAsset> Parse(std::string_view text, const std::string& path,
                                                        const TaskRegistry& tasks, const VariableTypeRegistry& types);
  // Stands in for a tree that could not be loaded: components given it stay idle.
  static std::shared_ptr<const BehaviorTreeAsset> MakeRefused(std::string path);

  // The resource path (or the name given to Parse), for messages.
  const std::string& Path() const { return path; }
  // Whether this stands in for a tree that could not be loaded.
  bool IsRefused() const { return refused; }
  const Node& Root() const { return root; }
  // Declarations in authored order; a tree's variables have the same order.
  const std::vector<VariableDecl>& Variables() const { return variables; }
  // Index of the declared variable of this name; -1 when none.
  int FindVariable(std::string_view name) const;

 private:
  std::string path;
  bool refused = false;
  Node root;
  std::vector<VariableDecl> variables;
};

// Lets the store load tree assets (Load<BehaviorTreeAsset>, and "tree" fields of templates). A missing
// or broken tree is logged and comes back refused rather than none, so the template that names it
// still builds and only its tree stays idle.
void RegisterBehaviorTreeKind(ResourceStore& store, const TaskRegistry& tasks, const VariableTypeRegistry& types);

}  // namespace engine
