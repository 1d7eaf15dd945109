/*
 * Tests a behaviour tree's typed variables: access from outside and from a task, refusal of
 * undeclared names and mismatched types, and the reset when a tree is loaded. VariableRig
 * registers two extra variable types and then loads kTree, in that order because the JSON names
 * those types. The variable tests go through rig.tree, and a frame run by Tick lets the Count task
 * change "N" in the same tree. Refused accesses are checked through the returned value and the
 * captured log. The registry test needs no scene or tree.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"
#include "tests/engine/bt/BtTestRig.h"

using bttest::Rig;

namespace {

// "B", "Who" and "Other" declare no value, so they start as false and as refs that point at
// nothing; the tests rely on this as well as on the given 1.5, 4 and "hi".
const char* kTree = R"({"variables":[
    {"name":"F","type":"Float","value":1.5},{"name":"N","type":"Int","value":4},
    {"name":"B","type":"Bool"},{"name":"S","type":"String","value":"hi"},{"name":"Who","type":"SharedObject"},
    {"name":"Other","type":"SharedOther"}],
  "root":{"type":"Count"}})";

struct VariableRig : Rig {
  const engine::VariableType* shared;
  const engine::VariableType* other;
  // The base Rig is built without a tree, so both types are in the registry before Load parses
  // JSON that uses them.
  VariableRig() {
    shared = types.Register<engine::Ref<engine::SceneObject>>("SharedObject");
    other = types.Register<engine::Ref<engine::SceneObject>>("SharedOther");  // same C++ type, another tree type
    Load(kTree);
  }
};

TEST(BehaviorTreeVariables, DeclaredValuesAndTypedAccess) {
  VariableRig rig;
  EXPECT_EQ(rig.tree->GetVariable<float>("F"), 1.5f);
  EXPECT_EQ(rig.tree->GetVariable<int>("N"), 4);
  EXPECT_EQ(rig.tree->GetVariable<bool>("B"), false);
  EXPECT_EQ(rig.tree->GetVariable<std::string>("S"), "hi");
  EXPECT_FALSE(rig.tree->GetVariable<engine::Ref<engine::SceneObject>>("Who")->IsValid());

  EXPECT_TRUE(rig.tree->SetVariable("F", 0.25f));
  EXPECT_TRUE(rig.tree->SetVariable("B", true));
  EXPECT_TRUE(rig.tree->SetVariable("S", "there"));
  EXPECT_TRUE(rig.tree->SetVariable("Who", engine::Ref<engine::SceneObject>(rig.object)));
  EXPECT_EQ(rig.tree->GetVariable<float>("F"), 0.25f);
  EXPECT_EQ(rig.tree->GetVariable<bool>("B"), true);
  EXPECT_EQ(rig.tree->GetVariable<std::string>("S"), "there");
  EXPECT_EQ(rig.tree->GetVariable<engine::Ref<engine::SceneObject>>("Who")->Get(), rig.object);

  rig.Tick();  // the Count task reads and writes "N" through its tree
  EXPECT_EQ(rig.tree->GetVariable<int>("N"), 5);
}

TEST(BehaviorTreeVariables, CustomTypeConversionMakesAVariableOfItsType) {
  VariableRig rig;
  ASSERT_TRUE(rig.shared && rig.other);
  auto made = rig.shared->Make(engine::Ref<engine::SceneObject>(rig.object));
  ASSERT_TRUE(made);
  // The made variable carries the tree type it was made from, which the C++ type alone could not
  // tell, since both registered types hold the same Ref.
  EXPECT_EQ(&made->Type(), rig.shared);
  EXPECT_TRUE(rig.tree->SetVariable("Who", *made));
  EXPECT_EQ(rig.tree->FindVariable("Who")->Get<engine::Ref<engine::SceneObject>>()->Get(), rig.object);

  engine::LogCapture log;
  EXPECT_FALSE(rig.shared->Make(3.0f));
  EXPECT_TRUE(log.Contains("VariableType \"SharedObject\": Make given a value of another C++ type"));
  // A variable of another declared type is refused even when the C++ types agree.
  EXPECT_FALSE(rig.tree->SetVariable("Other", *made));
  EXPECT_TRUE(log.Contains("SetVariable \"Other\": the variable is SharedOther, not SharedObject; nothing changed"));
  EXPECT_FALSE(rig.tree->GetVariable<engine::Ref<engine::SceneObject>>("Other")->IsValid());
}

TEST(BehaviorTreeVariables, UndeclaredOrWrongTypeIsLoggedAndChangesNothing) {
  VariableRig rig;
  engine::LogCapture log;
  EXPECT_FALSE(rig.tree->SetVariable("Missing", 1.0f));
  EXPECT_TRUE(log.Contains("BehaviorTree \"mem/tree\" on 'AI': SetVariable \"Missing\": no such variable is declared"));
  EXPECT_FALSE(rig.tree->SetVariable("F", 2.0));  // a double is not a Float
  EXPECT_TRUE(log.Contains("BehaviorTree \"mem/tree\" on 'AI': SetVariable \"F\": the variable is Float, not"));
  // A bool would convert to int in C++, but here the variable's type has to match exactly.
  EXPECT_FALSE(rig.tree->SetVariable("N", true));
  EXPECT_EQ(rig.tree->GetVariable<float>("F"), 1.5f);
  EXPECT_EQ(rig.tree->GetVariable<int>("N"), 4);
  EXPECT_EQ(log.Lines().size(), 3u);

  EXPECT_FALSE(rig.tree->GetVariable<int>("F"));
  EXPECT_TRUE(log.Contains("GetVariable \"F\": the variable is Float, not"));
  EXPECT_FALSE(rig.tree->GetVariable<int>("Nope"));
  EXPECT_TRUE(log.Contains("GetVariable \"Nope\": no such variable is declared"));
  EXPECT_EQ(rig.tree->FindVariable("Nope"), nullptr);
  EXPECT_EQ(log.Lines().size(), 5u);  // FindVariable stays quiet
}

TEST(BehaviorTreeVariables, SetTreeStartsAfreshWithDeclaredValues) {
  VariableRig rig;
  // Both ways of changing a variable are used before reloading: this write puts F at 9, and the
  // tick's Count task takes N from 4 to 5.
  rig.tree->SetVariable("F", 9.0f);
  rig.Tick();
  EXPECT_TRUE(rig.tree->IsComplete());
  rig.Load(kTree);
  EXPECT_FALSE(rig.tree->IsComplete());
  EXPECT_EQ(rig.tree->GetVariable<float>("F"), 1.5f);
  EXPECT_EQ(rig.tree->GetVariable<int>("N"), 4);
}

TEST(BehaviorTreeVariables, RegistriesRefuseTakenNames) {
  engine::VariableTypeRegistry types;
  engine::TaskRegistry tasks;
  engine::ProgrammerErrorTrap trap;
  EXPECT_EQ(types.Register<int>("Float"), nullptr);
  // The refused registration must leave the existing entry alone, so Float still holds a float and
  // not an int.
  EXPECT_EQ(types.Find("Float")->Name(), "Float");
  EXPECT_TRUE(types.Find("Float")->Holds<float>());
  EXPECT_TRUE(tasks.Register<bttest::Count>("Count"));
  EXPECT_FALSE(tasks.Register<bttest::ProbeAction>("Count"));
  EXPECT_FALSE(tasks.Register<bttest::ProbeAction>("Sequence"));
  // Three refusals: "Float" and "Sequence" are taken from construction on, "Count" by the
  // registration above. The trap keeps the messages where a debug build would otherwise stop.
  EXPECT_EQ(trap.Messages().size(), 3u);
  EXPECT_TRUE(trap.Caught("task type name \"Sequence\" is empty, built in or already taken"));
}

}  // namespace
