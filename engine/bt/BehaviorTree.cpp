/*
 * Turns a shared tree asset into runnable nodes and ticks them once per Update until the root
 * finishes. Awake and SetTree both go through Build, which resets all run state; Update then wakes
 * the tasks once and runs the root. Variables are kept in declaration order, so an index found in
 * the asset is also the slot here.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/JsonFields.h"
#include "engine/bt/BtNode.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ProgrammerError.h"

namespace engine {

BehaviorTree::BehaviorTree() = default;
BehaviorTree::~BehaviorTree() = default;

void BehaviorTree::Reflect(FieldList<BehaviorTree>& fields) { fields.Add("tree", &BehaviorTree::asset); }

void BehaviorTree::Awake() { Build(); }

void BehaviorTree::SetTree(std::shared_ptr<const BehaviorTreeAsset> value) {
  // Build destroys the nodes, so a swap made from inside a task would delete objects that
  // root->Run is still executing.
  if (ticking) {
    ProgrammerError(Describe() + ": SetTree while the tree is ticking; ignored");
    return;
  }
  asset = std::move(value);
  Build();
}

void BehaviorTree::Build() {
  root.reset();
  // These pointers refer to tasks owned by the old nodes and dangle once root is reset.
  tasks.clear();
  variables.clear();
  awake = false;
  complete = false;
  status = TaskStatus::Running;
  if (!asset || asset->IsRefused()) return;
  for (const auto& decl : asset->Variables()) {
    variables.push_back(decl.type->MakeDefault());
    if (decl.initial.has_value()) variables.back().value = decl.initial;
  }
  root = BuildNode(asset->Root(), *this, tasks);
}

void BehaviorTree::Update() {
  if (!root || complete) return;
  ticking = true;
  if (!awake) {
    awake = true;
    for (Task* task : tasks) task->OnAwake();
  }
  Scene& scene = GetScene();
  TickContext context{scene.GetTime().deltaTime, scene.GetRandom(), variables, *this};
  status = root->Run(context);
  // Any status but Running ends the tree; later updates return early until Build runs again.
  complete = status != TaskStatus::Running;
  ticking = false;
}

bool BehaviorTree::SetVariable(std::string_view name, const Variable& value) {
  const int i = SlotIndex(name, "SetVariable");
  if (i < 0) return false;
  Variable& slot = variables[static_cast<size_t>(i)];
  // Types are compared by address: the value must carry the very same VariableType object, not
  // just one of equal name.
  if (&value.Type() != &slot.Type()) return WrongType(name, slot, "SetVariable", value.Type().Name());
  slot.value = value.value;
  return true;
}

const Variable* BehaviorTree::FindVariable(std::string_view name) const {
  const int i = asset ? asset->FindVariable(name) : -1;
  // The size check covers an asset whose variables are not built yet, as before Awake.
  return i < 0 || static_cast<size_t>(i) >= variables.size() ? nullptr : &variables[static_cast<size_t>(i)];
}

int BehaviorTree::SlotIndex(std::string_view name, const char* operation) const {
  if (const Variable* found = FindVariable(name)) return static_cast<int>(found - variables.data());
  Log::Error(Describe() + ": " + operation + " \"" + std::string(name) + "\": no such variable is declared");
  return -1;
}

// Always returns false, so callers can log and fail in one statement.
bool BehaviorTree::WrongType(std::string_view name, const Variable& slot, const char* operation,
                             const std::string& given) const {
  Log::Error(Describe() + ": " + operation + " \"" + std::string(name) + "\": the variable is " + slot.Type().Name() +
             ", not " + given + "; nothing changed");
  return false;
}

std::string BehaviorTree::ForeignValue(const std::type_info& type) {
  return std::string("a value of C++ type ") + type.name();
}

std::string BehaviorTree::Describe() const {
  std::string text = "BehaviorTree ";
  text += asset ? "\"" + asset->Path() + "\"" : std::string("(no tree)");
  text += " on '" + GetSceneObject().Name() + "'";
  return text;
}

void RegisterBehaviorTreeComponents(ComponentRegistry& registry) { registry.Register<BehaviorTree>("BehaviorTree"); }

}  // namespace engine
