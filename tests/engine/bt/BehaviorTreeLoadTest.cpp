/*
 * Checks how behaviour tree files are parsed, refused and shared. The first tests feed JSON text
 * straight to BehaviorTreeAsset::Parse, which logs each fault with its file and key and answers
 * null. The fixture's tests go through a ResourceStore over a temporary folder, where a template
 * names a tree by path and its instances receive the loaded asset. There a bad or missing tree
 * does not come back as null but as an asset marked refused, so a component can keep it and stay
 * idle.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "tests/engine/bt/BtTestRig.h"

using bttest::Rig;

namespace {

// One faulty tree text and the log line it must produce. The text is matched with Contains, so a
// fragment is enough, but a change to the wording or the key path of a message breaks its row.
struct LoadError {
  const char* json;
  const char* line;  // the error logged, or a fragment of it
};

// Each line reads asset path, key path, message. "(root)" stands for the document itself, and
// array positions count from 0, so a bad type in the second child is root.children[1].type. Rows
// that look alike guard separate rules: Repeat with neither "count" nor "forever" and Repeat with
// both give the same message, while a count of 0 and a "forever" of false are each refused on
// their own key.
const LoadError kLoadErrors[] = {
    {R"({"root": {"type": "Probe"})", "mem/tree: (root): not valid JSON"},
    {R"([1, 2])", "mem/tree: (root): expected an object"},
    {R"({"variables": []})", "mem/tree: (root): missing member \"root\""},
    {R"({"root": {"type": "Probe"}, "rot": 1})", "mem/tree: rot: unknown member"},
    {R"({"root": {"type": "Sequense", "children": [{"type": "Probe"}]}})",
     "mem/tree: root.type: unknown node type \"Sequense\""},
    {R"({"root": {"type": "Sequence", "children": [{"type": "Probe"}, {"type": "Atack"}]}})",
     "mem/tree: root.children[1].type: unknown node type \"Atack\""},
    {R"({"root": {"children": []}})", "mem/tree: root: missing member \"type\""},
    {R"({"root": {"type": 3}})", "mem/tree: root.type: expected a node type name"},
    {R"({"root": "Probe"})", "mem/tree: root: expected a node object"},
    {R"({"root": {"type": "Selector"}})", "mem/tree: root: missing member \"children\""},
    {R"({"root": {"type": "Parallel", "children": []}})", "mem/tree: root.children: expected a non-empty array"},
    {R"({"root": {"type": "Sequence", "children": {"type": "Probe"}}})", "mem/tree: root.children: expected a non-empty array"},
    {R"({"root": {"type": "Invert"}})", "mem/tree: root: missing member \"child\""},
    {R"({"root": {"type": "Invert", "child": {"type": "Probe"}, "chld": 1}})", "mem/tree: root.chld: unknown member"},
    {R"({"root": {"type": "Repeat", "child": {"type": "Probe"}}})", "mem/tree: root: expected either \"count\" or \"forever\""},
    {R"({"root": {"type": "Repeat", "count": 2, "forever": true, "child": {"type": "Probe"}}})",
     "mem/tree: root: expected either \"count\" or \"forever\""},
    {R"({"root": {"type": "Repeat", "count": "3", "child": {"type": "Probe"}}})", "mem/tree: root.count: expected an integer"},
    {R"({"root": {"type": "Repeat", "count": 0, "child": {"type": "Probe"}}})", "mem/tree: root.count: expected a count of at least 1"},
    {R"({"root": {"type": "Repeat", "forever": false, "child": {"type": "Probe"}}})", "mem/tree: root.forever: expected true"},
    {R"({"root": {"type": "Wait"}})", "mem/tree: root: missing member \"seconds\""},
    {R"({"root": {"type": "Wait", "seconds": "1"}})", "mem/tree: root.seconds: expected seconds as a number or {\"var\": name}"},
    {R"({"root": {"type": "Wait", "seconds": -1}})", "mem/tree: root.seconds: expected seconds >= 0"},
    {R"({"root": {"type": "RandomWait", "min": 1}})", "mem/tree: root: missing member \"max\""},
    {R"({"root": {"type": "Wait", "seconds": {"var": "AttackDelay"}}})",
     "mem/tree: root.seconds.var: no variable \"AttackDelay\" is declared"},
    {R"({"variables": [{"name": "D", "type": "Int"}], "root": {"type": "RandomWait", "min": 0, "max": {"var": "D"}}})",
     "mem/tree: root.max.var: variable \"D\" is Int; seconds need a Float"},
    {R"({"variables": [{"name": "D", "type": "Float"}], "root": {"type": "Wait", "seconds": {"var": "D", "x": 1}}})",
     "mem/tree: root.seconds.x: unknown member"},
    {R"({"variables": [{"name": "D", "type": "Float"}, {"name": "D", "type": "Int"}], "root": {"type": "Probe"}})",
     "mem/tree: variables[1].name: variable \"D\" declared twice"},
    {R"({"variables": [{"name": "D", "type": "Flot"}], "root": {"type": "Probe"}})",
     "mem/tree: variables[0].type: unknown variable type \"Flot\""},
    {R"({"variables": [{"type": "Float"}], "root": {"type": "Probe"}})", "mem/tree: variables[0]: missing member \"name\""},
    {R"({"variables": [{"name": "D"}], "root": {"type": "Probe"}})", "mem/tree: variables[0]: missing member \"type\""},
    {R"({"variables": [{"name": "", "type": "Int"}], "root": {"type": "Probe"}})", "mem/tree: variables[0].name: expected a variable name"},
    {R"({"variables": [{"name": "D", "type": "Float", "value": "x"}], "root": {"type": "Probe"}})",
     "mem/tree: variables[0].value: expected a number"},
    {R"({"variables": [{"name": "D", "type": "Int", "value": 1.5}], "root": {"type": "Probe"}})",
     "mem/tree: variables[0].value: expected an integer"},
    {R"({"variables": [{"name": "Who", "type": "SharedObject", "value": 1}], "root": {"type": "Probe"}})",
     "mem/tree: variables[0].value: variables of type \"SharedObject\" take no authored value"},
    {R"({"variables": {"D": "Float"}, "root": {"type": "Probe"}})", "mem/tree: variables: expected an array of variables"},
    {R"({"root": {"type": "Probe", "colour": "red"}})", "mem/tree: root.colour: unknown field"},
    {R"({"root": {"type": "Probe", "script": "S"}})", "mem/tree: root.script: expected an array"},
    {R"({"root": {"type": "Count", "id": "x"}})", "mem/tree: root.id: unknown member"},
};

TEST(BehaviorTreeLoad, FaultsAreLoggedWithFileAndKeyAndTheTreeIsRefused) {
  for (const auto& c : kLoadErrors) {
    // A new rig and a new log for each row, so a message from an earlier row cannot satisfy a
    // later one.
    Rig rig;
    // The "Who" row needs this type to be known. Otherwise its variable would be refused for an
    // unknown type before its authored value mattered.
    rig.types.Register<engine::Ref<engine::SceneObject>>("SharedObject");
    engine::LogCapture log;
    EXPECT_EQ(engine::BehaviorTreeAsset::Parse(c.json, "mem/tree", rig.tasks, rig.types), nullptr) << c.json;
    EXPECT_TRUE(log.Contains(c.line)) << c.json << "\n logged: " << (log.Lines().empty() ? "" : log.Lines()[0]);
  }
}

// Parsing must go on after a fault, so that an author sees all the problems of a file in one run.
TEST(BehaviorTreeLoad, EveryFaultOfOneFileIsReported) {
  Rig rig;
  engine::LogCapture log;
  EXPECT_FALSE(engine::BehaviorTreeAsset::Parse(
      R"({"variables": [{"name": "D", "type": "Float"}, {"name": "D", "type": "Float"}],
          "root": {"type": "Sequence", "children": [{"type": "Nope"}, {"type": "Wait", "seconds": {"var": "E"}}]}})",
      "mem/tree", rig.tasks, rig.types));
  // The three are the second "D", the node type "Nope" and the undeclared variable "E". The exact
  // count also shows that one fault does not set off further messages.
  EXPECT_EQ(log.Lines().size(), 3u);
}

// An assets folder of its own with tree files and templates naming them.
class BehaviorTreeStore : public ::testing::Test {
 protected:
  // Writes the tree files first, then registers tasks and component types, and last builds the
  // store and adds the behaviour tree kind to it. No tree is parsed here; that happens when a test
  // asks for one, by which time the tasks must be registered.
  void SetUp() override {
    // The test's name is part of the folder name, so tests of this fixture running side by side do
    // not delete each other's files.
    root = std::filesystem::temp_directory_path() /
           ("bt_store_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "AI");
    Write("AI/Tree", R"({"variables": [{"name": "D", "type": "Float", "value": 0.5}],
        "root": {"type": "Sequence", "children": [{"type": "Wait", "seconds": {"var": "D"}}, {"type": "Probe", "id": "A"}]}})");
    // "Attack" is not among the registered tasks, which makes this file valid JSON but a refused
    // tree.
    Write("AI/Broken", R"({"root": {"type": "Sequence", "children": [{"type": "Attack"}]}})");
    bttest::RegisterTestTasks(tasks);
    components.Register<bttest::Recorder>("Recorder");
    engine::RegisterBehaviorTreeComponents(components);
    store = std::make_unique<engine::ResourceStore>(root.string(), components);
    engine::RegisterBehaviorTreeKind(*store, tasks, types);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded right afterwards. The folder must exist already; SetUp creates "AI".
  void Write(const std::string& path, const std::string& text) { std::ofstream(root / (path + ".json")) << text; }
  // Builds an object template with a Recorder, which collects the probes' calls, and a
  // BehaviorTree naming the given tree. The path is pasted into the JSON as it stands, so it must
  // hold no quotes or backslashes.
  std::shared_ptr<const engine::Template> TemplateFor(const std::string& treePath) {
    const auto json = engine::Json::parse(R"({"name": "AI", "components": [{"type": "Recorder"},
        {"type": "BehaviorTree", "tree": ")" + treePath + R"("}]})");
    return engine::ParseTemplate(json, "ResTemplates/AI", *store);
  }

  std::filesystem::path root;
  engine::TaskRegistry tasks;
  engine::VariableTypeRegistry types;
  engine::ComponentRegistry components;
  std::unique_ptr<engine::ResourceStore> store;
  // Declared last and therefore destroyed first: the scene's objects go before the store, and the
  // store before the registries it was set up with.
  engine::Scene scene;
};

// Two instances of one template share a single asset, and a direct load from the store returns
// that same pointer. What differs per instance is the variable values and the running state.
TEST_F(BehaviorTreeStore, TemplateFieldLoadsTheTreeOnce) {
  auto t = TemplateFor("AI/Tree");
  ASSERT_TRUE(t);
  auto* a = t->Instantiate(scene)->GetComponent<engine::BehaviorTree>();
  auto* b = t->Instantiate(scene)->GetComponent<engine::BehaviorTree>();
  ASSERT_TRUE(a && b && a->HasTree());
  EXPECT_EQ(a->Asset(), b->Asset());
  EXPECT_EQ(a->Asset(), store->Load<engine::BehaviorTreeAsset>("AI/Tree"));
  // Set before any frame has run, so b's wait already reads 1.0 when it is entered.
  EXPECT_TRUE(b->SetVariable("D", 1.0f));  // variables are per component
  EXPECT_EQ(a->GetVariable<float>("D"), 0.5f);
  auto& recA = *a->GetSceneObject().GetComponent<bttest::Recorder>();
  auto& recB = *b->GetSceneObject().GetComponent<bttest::Recorder>();
  // The wait is entered in frame 1. In frame 31, 30 frames of 1/60 s have passed, which ends a's
  // wait of 0.5 s. With 1.0 s, b would need frame 61, so its recorder is still empty.
  for (int i = 0; i < 31; ++i) scene.RunFrame(1 / 60.f);
  EXPECT_EQ(recA.calls, (std::vector<std::string>{"A.start", "A:S"}));
  EXPECT_TRUE(recB.calls.empty());
}

// Covers a file that parses to a refused tree and a path with no file behind it. Both must leave a
// usable template and a component that does nothing, with one message in the log.
TEST_F(BehaviorTreeStore, BrokenOrMissingTreeLeavesItsComponentIdle) {
  for (const char* path : {"AI/Broken", "AI/Missing"}) {
    engine::LogCapture log;
    auto t = TemplateFor(path);
    ASSERT_TRUE(t) << "the template itself still builds";
    auto* tree = t->Instantiate(scene)->GetComponent<engine::BehaviorTree>();
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree->HasTree());
    // Asset() is still set although HasTree() is false; the refused asset is what tells a failed
    // load from no tree at all.
    EXPECT_TRUE(tree->Asset()->IsRefused());
    for (int i = 0; i < 3; ++i) scene.RunFrame(1 / 60.f);
    // A tree that never ran does not count as complete, so code waiting for completion is not told
    // that it finished.
    EXPECT_FALSE(tree->IsComplete());
    // Counted after the frames, so idling must not log again, and before SetVariable below, which
    // adds a line of its own.
    ASSERT_EQ(log.Lines().size(), 1u) << path;
    EXPECT_TRUE(std::string(path) == "AI/Broken"
                    ? log.Contains("AI/Broken: root.children[0].type: unknown node type \"Attack\"")
                    : log.Contains("AI/Missing: no behaviour tree asset at this path"))
        << log.Lines()[0];
    EXPECT_FALSE(tree->SetVariable("D", 1.0f));
    // The message names the tree's path even though no tree was loaded, so the log leads back to
    // the file at fault.
    EXPECT_TRUE(log.Contains("BehaviorTree \"" + std::string(path) + "\" on 'AI': SetVariable \"D\": no such variable"));
  }
}

// The store passes on the parser's own message under the asset's path, and the result is a refused
// asset where Parse alone answers null.
TEST_F(BehaviorTreeStore, TextThatIsNotJsonIsRefused) {
  Write("AI/Garbage", "root: Sequence");
  engine::LogCapture log;
  auto asset = store->Load<engine::BehaviorTreeAsset>("AI/Garbage");
  ASSERT_TRUE(asset);
  EXPECT_TRUE(asset->IsRefused());
  EXPECT_TRUE(log.Contains("AI/Garbage: (root): not valid JSON"));
}

}  // namespace
