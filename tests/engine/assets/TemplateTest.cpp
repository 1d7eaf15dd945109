/*
 * Turns JSON templates into scene objects and checks both halves of that path: text is parsed into
 * a Template with its references and resources checked, then Instantiate builds the tree in a
 * Scene. The fixture gives each test a temporary folder, a registry with two component types and a
 * ResourceStore over both. Files must be written before the load that needs them, because the
 * store remembers what it read, failures included. Refusals are judged through LogCapture by path
 * and key, so the message form "path: key:" is part of what is pinned here. A last test, outside
 * the fixture, covers the text form of numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {

using engine::Json;
using engine::LogCapture;
using engine::Ref;
using engine::ResourceStore;
using engine::Scene;
using engine::SceneObject;
using engine::Template;
using engine::Transform;
using engine::Vec3;
namespace fs = std::filesystem;

// A plain record, not a component. It is reached in two ways: through the "settings" field of
// Stats and directly through LoadRecord. Keys that Reflect does not list are refused, as "cuont"
// shows further down.
struct Settings {
  int count = 0;
  std::string label;
  static void Reflect(engine::FieldList<Settings>& f) { f.Add("count", &Settings::count).Add("label", &Settings::label); }
};

// Written in JSON as its number, so 2 reads as C.
enum class Kind : int { A = 0, B = 1, C = 2 };

// Carries one field for each sort of value the tests feed to the parser: scalars, vector,
// rotation, enum, list, references into the tree, and shared resources. The defaults matter, since
// a member left out of the JSON must keep them.
struct Stats : engine::Component {
  int hp = 0;
  float speed = 0;
  bool flag = false;
  std::string label;
  Vec3 offset{0, 0, 0};
  engine::Quat turn{1, 0, 0, 0};
  Kind kind = Kind::A;
  std::vector<int> list;
  // References are written as paths through the object tree, starting at the object that holds the
  // component. The type decides what is taken at the end of the path: its Transform, the object
  // itself, or a Stats on it.
  Ref<Transform> art;
  Ref<SceneObject> self;
  Ref<Stats> buddy;
  // Resources are named by store path and held as shared pointers to const, so several instances
  // can point at the same parsed object.
  std::shared_ptr<const Template> spawn;
  std::shared_ptr<const Settings> settings;
  // What set-up saw: fields and references are in place before Awake.
  int awakeHp = -1;
  // Turns true only if Awake ran and art was already resolved by then. In the same way awakeHp
  // starts at -1, a value no template here gives, so a set-up that never ran shows.
  bool awakeArt = false;
  // The strings are the JSON keys. The two awake fields are left out on purpose of the list, so a
  // template cannot set them and they tell only what Awake saw.
  static void Reflect(engine::FieldList<Stats>& f) {
    f.Add("hp", &Stats::hp)
        .Add("speed", &Stats::speed)
        .Add("flag", &Stats::flag)
        .Add("label", &Stats::label)
        .Add("offset", &Stats::offset)
        .Add("turn", &Stats::turn)
        .Add("kind", &Stats::kind)
        .Add("list", &Stats::list)
        .Add("art", &Stats::art)
        .Add("self", &Stats::self)
        .Add("buddy", &Stats::buddy)
        .Add("spawn", &Stats::spawn)
        .Add("settings", &Stats::settings);
  }
  void Awake() override {
    awakeHp = hp;
    awakeArt = static_cast<bool>(art);
  }
};

// Has no Reflect, so any member beside "type" is refused. It also serves as the cheapest component
// for counting.
struct Plain : engine::Component {};

// A store over a fresh temporary folder.
class TemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder, which keeps differently named tests apart when they
    // run at the same time.
    root = fs::temp_directory_path() /
           ("wb_template_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Leftovers of a run that ended before TearDown would otherwise be found by the store.
    fs::remove_all(root);
    fs::create_directories(root);
    // Layer names in templates are checked against this list: "Ground" and "Selectable" are known,
    // while "Grund" is refused. It is on disk before the store is made, whenever the store may
    // come to read it.
    Write("Settings/PhysicsLayers.json", R"({"layers":["Default","Ground","Selectable"]})");
    registry.Register<Stats>("Stats");
    registry.Register<Plain>("Plain");
    store = std::make_unique<ResourceStore>(root.string(), registry);
  }
  void TearDown() override { fs::remove_all(root); }
  // The path is relative to root but is not held inside it: one test passes "../" to place a file
  // beside the folder and has to delete that file itself.
  void Write(const std::string& rel, const std::string& text) {
    fs::create_directories((root / rel).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // next load sees the whole text.
    std::ofstream(root / rel) << text;
  }
  // No file stands behind the default path; it is only the name that messages begin with.
  // References inside the text are still looked up in the store, so files they name must be
  // written first.
  std::shared_ptr<const Template> Parse(const std::string& text, const std::string& path = "Mem/Thing") {
    return ParseTemplate(Json::parse(text), path, *store);
  }

  fs::path root;
  // Declared before the store, so it is destroyed after it: members go in reverse order.
  engine::ComponentRegistry registry;
  std::unique_ptr<ResourceStore> store;
};

TEST_F(TemplateTest, FieldsAndReferencesAreInPlaceBeforeSetUp) {
  // Both files are needed before Parse, because a template whose resource or record is missing is
  // refused while it is read, not when it is instantiated.
  Write("Cfg/Settings.json", R"({"count":4,"label":"four"})");
  Write("ResTemplates/Bullet.json", R"({"components":[{"type":"Plain"}]})");
  auto t = Parse(R"({"name":"House","layer":"Selectable","position":[1,2,3],"rotation":[0,90,0],"scale":[2,2,2],
    "components":[{"type":"Stats","hp":7,"speed":1.5,"flag":true,"label":"x","offset":{"y":2},"turn":[0,90,0],
                   "kind":2,"list":[1,2,3],"art":"Tower/Art","self":"","buddy":"Tower","spawn":"ResTemplates/Bullet",
                   "settings":"Cfg/Settings"}],
    "children":[{"name":"Tower","active":false,"components":[{"type":"Stats","hp":1,"buddy":".."}],
                 "children":[{"name":"Art"}]}]})");
  ASSERT_TRUE(t);
  // House, Tower and Art; inactive objects count too.
  EXPECT_EQ(t->ObjectCount(), 3u);
  Scene scene;
  SceneObject* house = t->Instantiate(scene);
  ASSERT_TRUE(house);
  EXPECT_EQ(house->Name(), "House");
  EXPECT_EQ(house->Layer(), *store->Layers().NameToLayer("Selectable"));
  auto* s = house->GetComponent<Stats>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->awakeHp, 7);
  EXPECT_TRUE(s->awakeArt);
  EXPECT_EQ(s->speed, 1.5f);
  EXPECT_TRUE(s->flag);
  EXPECT_EQ(s->label, "x");
  // The object form {"y":2} sets just that member, and x and z keep the 0 of the default offset.
  EXPECT_EQ(s->offset, Vec3(0, 2, 0));
  // Three numbers are read as angles in degrees. A quarter turn about y carries +z onto +x, so x
  // of the turned vector is 1.
  EXPECT_NEAR((s->turn * Vec3(0, 0, 1)).x, 1.0f, 1e-5f);
  EXPECT_EQ(s->kind, Kind::C);
  EXPECT_EQ(s->list, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(s->art);
  EXPECT_EQ(s->art->GetSceneObject().Name(), "Art");
  EXPECT_EQ(s->self.Get(), house);
  SceneObject* tower = &house->GetTransform().Find("Tower")->GetSceneObject();
  // Tower is created after its parent's component, and Tower's own reference points back up with
  // "..". The two name each other, so neither can be resolved until both objects and their
  // components exist.
  EXPECT_EQ(s->buddy.Get(), tower->GetComponent<Stats>());
  EXPECT_EQ(tower->GetComponent<Stats>()->buddy.Get(), s);
  ASSERT_TRUE(s->spawn);
  EXPECT_EQ(s->spawn, store->LoadTemplate("ResTemplates/Bullet"));  // one parse, shared
  ASSERT_TRUE(s->settings);
  EXPECT_EQ(s->settings->count, 4);
  EXPECT_EQ(s->settings->label, "four");
  // The inactive child's component was not enabled; it starts when the child activates.
  EXPECT_FALSE(tower->ActiveSelf());
  // Inactive means not enabled, which is separate from set-up: the next check shows that Awake has
  // run all the same.
  EXPECT_FALSE(tower->GetComponent<Stats>()->IsActiveAndEnabled());
  EXPECT_EQ(tower->GetComponent<Stats>()->awakeHp, 1);  // set-up runs for inactive objects too

  // A second instance refers into itself, not into the first.
  SceneObject* second = t->Instantiate(scene);
  auto* s2 = second->GetComponent<Stats>();
  // Comparing pointers alone would not tell where the new reference leads, so the parent chain is
  // checked as well.
  EXPECT_TRUE(s2->art->IsChildOf(&second->GetTransform()));
  EXPECT_NE(s2->art.Get(), s->art.Get());
}

// Pins the two meanings of placement: a given pose is a world pose that replaces the template's
// own, while a missing one leaves the template's pose local to the parent.
TEST_F(TemplateTest, InstantiateAtWorldPoseUnderAParent) {
  auto t = Parse(R"({"position":[5,5,5],"rotation":[0,45,0],"components":[{"type":"Stats","art":"Art"}],
                     "children":[{"name":"Art","position":[0,0,1]}]})");
  ASSERT_TRUE(t);
  Scene scene;
  SceneObject* parent = scene.CreateObject("Level");
  // The parent is moved, turned and scaled so that mixing up local and world space would change
  // the results. With an identity parent both readings would give the same numbers.
  parent->GetTransform().SetPosition({10, 0, 0});
  parent->GetTransform().SetRotation(engine::EulerToQuat({0, 90, 0}));
  parent->GetTransform().SetLocalScale({2, 2, 2});
  const engine::Quat rot = engine::EulerToQuat({0, 180, 0});
  SceneObject* o = t->Instantiate(scene, {&parent->GetTransform(), Vec3(1, 2, 3), rot});
  EXPECT_EQ(o->GetTransform().Parent(), &parent->GetTransform());
  // The one root is Level; the instance hangs below it and must not be listed as a root too.
  EXPECT_EQ(scene.Roots().size(), 1u);
  const Vec3 p = o->GetTransform().Position();
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(p.z, 3, 1e-4f);
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1 rather than the components one by one.
  EXPECT_NEAR(std::fabs(glm::dot(o->GetTransform().Rotation(), rot)), 1.0f, 1e-5f);
  // The child keeps its template pose relative to the new root: 1 forward (180 degrees: -z), scaled by 2.
  const Vec3 art = o->GetComponent<Stats>()->art->Position();
  // Worked through: (0,0,1) turned by 180 degrees about y is (0,0,-1), doubled by the parent's
  // scale it is (0,0,-2), and added to (1,2,3) it gives (1,2,1).
  EXPECT_NEAR(art.x, 1, 1e-4f);
  EXPECT_NEAR(art.z, 1, 1e-4f);

  // Without a pose the template's own pose is taken relative to the parent.
  SceneObject* local = t->Instantiate(scene, {.parent = &parent->GetTransform(), .position = {}, .rotation = {}});
  // Read as a local position, since in world space the parent's scale, turn and offset would carry
  // (5,5,5) to (20,10,-10).
  const Vec3 lp = local->GetTransform().LocalPosition();
  EXPECT_EQ(lp, Vec3(5, 5, 5));
}

// A few small files including each other four times over would multiply into 4^n objects: the
// includer is refused with one message once the expanded tree passes the bound.
TEST_F(TemplateTest, IncludesThatMultiplyAreRefusedBeforeTheyGrow) {
  constexpr int kLevels = 8;  // 4^7 objects at the top: four times the bound
  // The last file is the one with a component, so the component count equals the number of leaves.
  Write("ResTemplates/Chain" + std::to_string(kLevels - 1) + ".json", R"({"components":[{"type":"Plain"}]})");
  // Each file adds its own root to four copies of the next one. Counted from the end the sizes are
  // 1, 5, 21, 85, 341, 1365, 5461 and 21845 for Chain7 up to Chain0.
  for (int i = kLevels - 2; i >= 0; --i) {
    const std::string next = R"({"template":"ResTemplates/Chain)" + std::to_string(i + 1) + R"("})";
    Write("ResTemplates/Chain" + std::to_string(i) + ".json",
          R"({"children":[)" + next + "," + next + "," + next + "," + next + "]}");
  }
  LogCapture log;
  // The load starts at Chain0, but the fault arises further in: three copies of Chain2 and the
  // root of Chain1 make 1 + 3 * 1365 = 4096 objects, and the fourth copy would make 5461.
  EXPECT_FALSE(store->LoadTemplate("ResTemplates/Chain0"));
  ASSERT_FALSE(log.Lines().empty());
  // Said where the tree passed the bound (the fourth copy of Chain2 in Chain1); its includer then has nothing to include.
  EXPECT_TRUE(log.Contains("ResTemplates/Chain1: children[3].template: the template grows past " +
                           std::to_string(Template::kMaxObjects)))
      << log.Lines()[0];
  // Below the bound the same chain reads, counted with its includes.
  auto small = store->LoadTemplate("ResTemplates/Chain3");
  // Refusing the outer templates must not spoil the inner ones, which are sound by themselves.
  ASSERT_TRUE(small);
  EXPECT_EQ(small->ObjectCount(), 1u + 4 + 16 + 64 + 256);
  // Four levels of four copies lie below Chain3, so 4^4 = 256 copies of the leaf with its one
  // Plain.
  EXPECT_EQ(small->ComponentCount(), 256u);
}

// Chains of templates, each including the next (as a child or through a component's template field),
// read in different orders: which templates are refused, and how many faults are told, depend on the
// files alone, never on what an earlier load left cached.
TEST_F(TemplateTest, IncludeChainsAreJudgedTheSameWhateverIsCached) {
  const int max = static_cast<int>(Template::kMaxIncludeDepth);
  // Chain i leads through deep + 1 - i templates, itself included. With deep = max + 4 that is
  // more than max for i from 0 to 4, and exactly max for Chain5, the outermost one that must load.
  const int deep = max + 4;  // Chain0 .. Chain{deep}: the first five are more than max deep
  auto name = [](int i) { return "ResTemplates/Chain" + std::to_string(i); };
  auto writeChain = [&](const std::string& last) {
    // Clears the files of the case before, so that the new chain is the whole content of the
    // folder.
    fs::remove_all(root / "ResTemplates");
    Write(name(deep) + ".json", last);
    // Odd links include the next template as a child, even ones through the spawn field, so both
    // ways of including must add to the same depth.
    for (int i = deep - 1; i >= 0; --i)
      Write(name(i) + ".json", i % 2 ? R"({"children":[{"template":")" + name(i + 1) + R"("}]})"
                                     : R"({"components":[{"type":"Stats","spawn":")" + name(i + 1) + R"("}]})");
  };
  // The orders name Chain15, so the cases need a kMaxIncludeDepth of at least 11 for that file to
  // exist.
  struct Case {
    const char* name;
    const char* last;  // the chain's end
    std::vector<int> order;
    int refused;  // templates of the chain refused, ends first to last
    int faults;   // lines told over the whole order
  };
  // Always 5 by the definition of deep: max + 4 + 1 - max.
  const int tooDeep = deep + 1 - max;
  // A chain that is too deep is its own fault in each of the five templates, hence five lines. A
  // broken end is one fault of one file: the four loads that meet it are all refused, but it is
  // told once.
  const Case cases[] = {
      {"too deep, outermost first", "{}", {0, 1, 2, 3, 4, 5, 10, deep}, tooDeep, tooDeep},
      {"too deep, innermost first", "{}", {deep, 10, 5, 4, 3, 2, 1, 0}, tooDeep, tooDeep},
      {"too deep, middle first", "{}", {8, 0, 4, 1, 3, 2, 5, deep}, tooDeep, tooDeep},
      {"broken end, outermost first", R"({"components":[{"type":"Nope"}]})", {5, 10, 15, deep}, 4, 1},
      {"broken end, middle first", R"({"components":[{"type":"Nope"}]})", {15, 5, deep, 10}, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeChain(c.last);
    // A new store for each case, since the old one still remembers the templates of the previous
    // chain under the same names.
    store = std::make_unique<ResourceStore>(root.string(), registry);
    LogCapture log;
    int refused = 0;
    for (int i : c.order) {
      const size_t linesBefore = log.Lines().size();
      // A broken end spoils the chain from any starting point; otherwise the length left from
      // Chain i decides.
      const bool broken = std::string(c.last) != "{}" || deep + 1 - i > max;
      auto t = store->LoadTemplate(name(i));
      EXPECT_EQ(!t, broken) << name(i);
      refused += !t;
      // An earlier load may already have told the fault, so no new line is fine too; two would
      // mean that includers repeat what the included file has reported. The text after << is
      // evaluated only on failure, when there is a last line to show.
      EXPECT_LE(log.Lines().size(), linesBefore + 1) << "one fault per chain read, at " << name(i) << ": "
                                                     << log.Lines().back();
    }
    EXPECT_EQ(refused, c.refused);
    ASSERT_EQ(log.Lines().size(), static_cast<size_t>(c.faults)) << log.Lines().front();
    if (std::string(c.last) == "{}")
      EXPECT_TRUE(log.Contains("ResTemplates/Chain0: includes templates more than " + std::to_string(max) + " deep"));
    else
      EXPECT_TRUE(log.Contains(name(deep) + ": components[0].type: unknown component"));
  }
}

TEST_F(TemplateTest, NestedTemplateChildren) {
  Write("ResTemplates/Part.json",
        R"({"name":"PartRoot","layer":"Ground","components":[{"type":"Stats","hp":3,"art":"Art"}],
            "children":[{"name":"Art","components":[{"type":"Plain"}]}]})");
  // The first include overrides name and position, the second only the active flag. What an
  // include does not mention comes from the root of the included file.
  auto t = Parse(R"({"children":[{"template":"ResTemplates/Part","name":"Left","position":[-1,0,0]},
                                 {"template":"ResTemplates/Part","active":false}]})");
  ASSERT_TRUE(t);
  // The outer root plus two copies of Part with two objects each: 1 + 2 * 2.
  EXPECT_EQ(t->ObjectCount(), 5u);
  Scene scene;
  SceneObject* o = t->Instantiate(scene);
  ASSERT_EQ(o->GetTransform().ChildCount(), 2u);
  SceneObject& left = o->GetTransform().GetChild(0)->GetSceneObject();
  SceneObject& right = o->GetTransform().GetChild(1)->GetSceneObject();
  EXPECT_EQ(left.Name(), "Left");
  EXPECT_EQ(right.Name(), "PartRoot");
  EXPECT_FALSE(right.ActiveSelf());
  EXPECT_TRUE(left.ActiveSelf());
  EXPECT_EQ(left.Layer(), *store->Layers().NameToLayer("Ground"));
  EXPECT_EQ(left.GetTransform().LocalPosition(), Vec3(-1, 0, 0));
  auto* ls = left.GetComponent<Stats>();
  ASSERT_TRUE(ls);
  EXPECT_EQ(ls->hp, 3);
  // "Art" was written inside Part, so each copy must find its own Art, though the outer tree holds
  // two of that name.
  EXPECT_EQ(ls->art.Get(), left.GetTransform().Find("Art"));
  EXPECT_EQ(right.GetComponent<Stats>()->art.Get(), right.GetTransform().Find("Art"));
}

TEST_F(TemplateTest, BadTemplatesAreRefusedWithFileAndKey) {
  struct Case {
    const char* name;
    const char* json;
    const char* key;  // expected "Mem/Thing: <key>: ..." fragment
  };
  // Keys spell the way to the fault: members joined by dots, array places in brackets from 0.
  // Paths that only go down are judged here because the tree below is fully known, and they start
  // at the holder: "B" is sought under A, not under the root. The integer case exceeds the largest
  // 32-bit int, 2147483647.
  const Case cases[] = {
      {"unknown component", R"({"components":[{"type":"Stat"}]})", "components[0].type"},
      {"unknown field", R"({"components":[{"type":"Stats","hpp":1}]})", "components[0].hpp"},
      {"field on a type without fields", R"({"components":[{"type":"Plain","x":1}]})", "components[0].x"},
      {"fraction for an int", R"({"components":[{"type":"Stats","hp":1.5}]})", "components[0].hp"},
      {"text for a float", R"({"components":[{"type":"Stats","speed":"x"}]})", "components[0].speed"},
      {"number for a bool", R"({"components":[{"type":"Stats","flag":1}]})", "components[0].flag"},
      {"int out of range", R"({"components":[{"type":"Stats","hp":3000000000}]})", "components[0].hp"},
      {"short vector", R"({"components":[{"type":"Stats","offset":[1,2]}]})", "components[0].offset"},
      {"bad vector member", R"({"components":[{"type":"Stats","offset":{"q":1}}]})", "components[0].offset.q"},
      {"bad list element", R"({"components":[{"type":"Stats","list":[1,"a"]}]})", "components[0].list[1]"},
      {"missing resource", R"({"components":[{"type":"Stats","spawn":"ResTemplates/None"}]})", "components[0].spawn"},
      {"unsafe resource", R"({"components":[{"type":"Stats","spawn":"../x"}]})", "components[0].spawn"},
      {"missing record", R"({"components":[{"type":"Stats","settings":"Cfg/None"}]})", "components[0].settings"},
      {"child path to nothing", R"({"components":[{"type":"Stats","art":"Tower/Art"}],"children":[{"name":"Tower"}]})",
       "components[0].art"},
      {"child path in a child", R"({"children":[{"name":"A","components":[{"type":"Stats","buddy":"B"}]}]})",
       "children[0].components[0].buddy"},
      {"unknown layer", R"({"layer":"Grund"})", "layer"},
      {"unknown node member", R"({"nmae":"x"})", "nmae"},
      {"component without type", R"({"components":[{"hp":1}]})", "components[0]"},
      {"components not an array", R"({"components":{"type":"Stats"}})", "components"},
      {"bad field in a child", R"({"children":[{},{"components":[{"type":"Stats","hp":"3"}]}]})",
       "children[1].components[0].hp"},
      {"missing nested template", R"({"children":[{"template":"ResTemplates/Nope"}]})", "children[0].template"},
      {"member beside a nested template", R"({"children":[{"template":"ResTemplates/Ok","components":[]}]})",
       "children[0].components"},
      {"wrong-typed pose", R"({"position":"here"})", "position"},
      {"bad pose beside a nested template", R"({"children":[{"template":"ResTemplates/Ok","scale":[1]}]})",
       "children[0].scale"},
  };
  // Two cases include this file. It has to load, or they would be refused for "template" and never
  // reach the bad member beside it.
  Write("ResTemplates/Ok.json", R"({})");
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    LogCapture log;
    auto t = Parse(tc.json);
    EXPECT_EQ(t, nullptr);
    ASSERT_FALSE(log.Lines().empty());
    // The closing colon makes the key exact: "components:" does not match a message about
    // "components[0].type:".
    const std::string expected = std::string("Mem/Thing: ") + tc.key + ":";
    EXPECT_TRUE(log.Contains(expected)) << "expected \"" << expected << "\" in: " << log.Lines()[0];
  }
}

TEST_F(TemplateTest, ChildPathsThatClimbOutOfTheTemplateAreLeftToTheInstance) {
  // ".." above the root can only be checked where the instance lands.
  auto t = Parse(R"({"components":[{"type":"Stats","buddy":"../Holder"}]})");
  ASSERT_TRUE(t);
  Scene scene;
  SceneObject* parent = scene.CreateObject("P");
  SceneObject* holder = scene.CreateObject("Holder", &parent->GetTransform());
  // The target and its component must exist before the instance is made, as references are
  // resolved during Instantiate.
  auto* hs = holder->AddComponent<Stats>();
  // Empty position and rotation mean that no pose was given. The parent alone matters here: ".."
  // leads from the new root to P, and Holder is found below it.
  SceneObject* o = t->Instantiate(scene, {.parent = &parent->GetTransform(), .position = {}, .rotation = {}});
  EXPECT_EQ(o->GetComponent<Stats>()->buddy.Get(), hs);

  // Landing where the path names nothing: an error with the file and key, the field stays null.
  LogCapture log;
  // This instance has no parent, so the first step ".." already leads nowhere, although a Holder
  // exists elsewhere in the scene.
  SceneObject* loose = t->Instantiate(scene);
  EXPECT_FALSE(loose->GetComponent<Stats>()->buddy);
  EXPECT_TRUE(log.Contains("Mem/Thing: components[0].buddy: \"../Holder\" names no object"));
}

TEST_F(TemplateTest, AReferenceToAnObjectWithoutTheComponentIsReportedAtInstantiation) {
  // Bare exists, so the path passes the parse. That it carries no Stats comes out only when the
  // reference is bound.
  auto t = Parse(R"({"components":[{"type":"Stats","buddy":"Bare"}],"children":[{"name":"Bare"}]})");
  ASSERT_TRUE(t);
  Scene scene;
  LogCapture log;
  SceneObject* o = t->Instantiate(scene);
  ASSERT_TRUE(o);
  // A reference that cannot be bound costs just that field; the object is still made.
  EXPECT_FALSE(o->GetComponent<Stats>()->buddy);
  EXPECT_TRUE(log.Contains("Mem/Thing: components[0].buddy: \"Bare\" names no component"));
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(TemplateTest, BrokenFilesAreReportedOnceAndNothingIsMade) {
  Write("ResTemplates/Broken.json", R"({"name": "x", )");
  Write("ResTemplates/Loop.json", R"({"children":[{"template":"ResTemplates/Loop"}]})");
  Write("ResTemplates/Outer.json", R"({"children":[{"template":"ResTemplates/Broken"}]})");
  Scene scene;
  // The order counts: Broken must come before Outer, because Outer is expected to stay silent
  // about a fault that has been told.
  for (const char* path : {"ResTemplates/Broken", "ResTemplates/Loop", "ResTemplates/Outer"}) {
    SCOPED_TRACE(path);
    LogCapture log;
    // Loop includes itself, so this call returning at all shows that the cycle is noticed.
    EXPECT_EQ(store->LoadTemplate(path), nullptr);
    // Outer's one fault is Broken's, told already: read first, Outer would have told only that too.
    if (std::string_view(path) != "ResTemplates/Outer") {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_TRUE(log.Contains(path));
    } else {
      EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    }
    // Emptied so that the second load is judged by its own lines alone.
    log.Clear();
    EXPECT_EQ(store->LoadTemplate(path), nullptr);  // remembered: not reported again
    EXPECT_TRUE(log.Lines().empty());
  }
  EXPECT_TRUE(scene.Roots().empty());
  LogCapture log;
  // Asking the store directly for an absent path is quiet. A template that names one in a field or
  // as a child is refused with an error, as the cases for missing resources show.
  EXPECT_EQ(store->LoadTemplate("ResTemplates/Absent"), nullptr);
  EXPECT_TRUE(log.Lines().empty());  // nothing behind a path is an answer, not a fault
}

TEST_F(TemplateTest, ResourcePathsAreExactTextAndStayInsideTheStore) {
  Write("ResTemplates/Level/Game/Bullet.json", R"({"components":[{"type":"Plain"}]})");
  Write("Texts/Level1.txt", "hello");
  EXPECT_TRUE(store->LoadTemplate("ResTemplates/Level/Game/Bullet"));
  ASSERT_TRUE(store->LoadText("Texts/Level1"));
  EXPECT_EQ(*store->LoadText("Texts/Level1"), "hello");
  // Counted after the first reads, so the check below sees only what the repeated load adds.
  const long reads = store->FileReads();
  EXPECT_TRUE(store->LoadText("Texts/Level1"));
  EXPECT_EQ(store->FileReads(), reads);  // cached

  LogCapture log;
  // Each differs from a real path by case, extension, a trailing slash or space, or by stopping at
  // a folder. None may match, even on a file system that ignores case, and none is an error: the
  // paths are well formed and name nothing.
  for (const char* path : {"ResTemplates/level/Game/Bullet", "restemplates/Level/Game/Bullet",
                           "ResTemplates/Level/Game/Bullet.json", "ResTemplates/Level/Game/", "ResTemplates/Level",
                           "", "Texts/Level1 "}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(store->LoadTemplate(path), nullptr);
  }
  EXPECT_EQ(store->LoadText("texts/level1"), nullptr);
  EXPECT_TRUE(log.Lines().empty());

  // Paths that could leave the store are refused with an error, even where a file exists.
  Write("../wb_outside_" + root.filename().string() + ".json", "{}");
  // This file exists, so a null result cannot be put down to absence; the refusal has to come from
  // the form of the path.
  const std::string outside = "../wb_outside_" + root.filename().string();
  for (const std::string& path : {std::string("../x"), std::string("/etc/passwd"), std::string("/etc/hostname"),
                                  outside, std::string("ResTemplates/../../x"), std::string("./Texts/Level1"),
                                  std::string("Texts\\Level1")}) {
    SCOPED_TRACE(path);
    log.Clear();
    // The three loaders must agree on what is refused. The log is cleared per path, not per call,
    // so the check below asks for at least one line among them.
    EXPECT_EQ(store->LoadText(path), nullptr);
    EXPECT_EQ(store->LoadTemplate(path), nullptr);
    EXPECT_EQ(LoadRecord<Settings>(*store, path), nullptr);
    EXPECT_FALSE(log.Lines().empty());
  }
  // It lies beside root, where TearDown does not reach.
  fs::remove(root.parent_path() / ("wb_outside_" + root.filename().string() + ".json"));
}

TEST_F(TemplateTest, RecordsAreReadStrictly) {
  Write("Cfg/Good.json", R"({"count":2,"label":"two"})");
  Write("Cfg/Typo.json", R"({"cuont":2})");
  Write("Cfg/Broken.json", R"({"count":)");
  auto good = LoadRecord<Settings>(*store, "Cfg/Good");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->count, 2);
  // The same pointer, not merely equal values: records are shared like templates.
  EXPECT_EQ(LoadRecord<Settings>(*store, "Cfg/Good"), good);
  LogCapture log;
  EXPECT_EQ(LoadRecord<Settings>(*store, "Cfg/Typo"), nullptr);
  EXPECT_TRUE(log.Contains("Cfg/Typo: cuont:"));
  EXPECT_EQ(LoadRecord<Settings>(*store, "Cfg/Broken"), nullptr);
  // Text that is not JSON has no key to blame, so "(root)" stands in its place.
  EXPECT_TRUE(log.Contains("Cfg/Broken: (root): not valid JSON"));
}

}  // namespace

namespace {

TEST_F(TemplateTest, ChildPathsFollowFirstMatchesAndParentSteps) {
  // Neither path can be judged from this file alone, as both begin above its root. They get their
  // meaning from where the include is placed.
  Write("ResTemplates/Inner.json", R"({"components":[{"type":"Stats","art":"../Twin/Deep","buddy":"../../Twin"}],
                                       "children":[{"name":"Deep"}]})");
  auto t = Parse(R"({"components":[{"type":"Stats","art":"Twin/Deep","self":"./Twin/../Other/.","buddy":"Other"}],
    "children":[{"name":"Twin","children":[{"name":"X"}]},
                {"name":"Twin","children":[{"name":"Deep"}]},
                {"name":"Other","components":[{"type":"Stats","art":"../Twin/X","self":"..//"}],
                 "children":[{"template":"ResTemplates/Inner","name":"In"},{"name":"Twin"}]}]})");
  // "Twin/Deep" takes the first Twin, which has no Deep: refused at parse.
  ASSERT_EQ(t, nullptr);
  // Differs from the text above in three places: the root asks for Twin/X, which the first Twin
  // has; that Twin gains a Stats with hp 11 to be recognised by; and the Twin inside Other gains a
  // Deep.
  auto ok = Parse(R"({"components":[{"type":"Stats","art":"Twin/X","self":"./Twin/../Other/.","buddy":"Other"}],
    "children":[{"name":"Twin","components":[{"type":"Stats","hp":11}],"children":[{"name":"X"}]},
                {"name":"Twin","children":[{"name":"Deep"}]},
                {"name":"Other","components":[{"type":"Stats","art":"../Twin/X","self":"..//"}],
                 "children":[{"template":"ResTemplates/Inner","name":"In"},{"name":"Twin","children":[{"name":"Deep"}]}]}]})");
  ASSERT_TRUE(ok);
  Scene scene;
  SceneObject* root = ok->Instantiate(scene);
  Transform& r = root->GetTransform();
  auto* s = root->GetComponent<Stats>();
  SceneObject* other = &r.Find("Other")->GetSceneObject();
  // The first Twin is taken by index, so the expected value does not lean on the name search under
  // test.
  EXPECT_EQ(s->art.Get(), r.GetChild(0)->Find("X"));
  // "./Twin/../Other/." stays, enters Twin, returns to the root, enters Other and stays there.
  EXPECT_EQ(s->self.Get(), other);
  EXPECT_EQ(s->buddy.Get(), other->GetComponent<Stats>());
  auto* os = other->GetComponent<Stats>();
  EXPECT_EQ(os->art.Get(), r.GetChild(0)->Find("X"));
  // "..//" goes up from Other to the root; the empty parts after it are no steps.
  EXPECT_EQ(os->self.Get(), root);
  // Inside the nested template, paths that climb out of it are resolved where it landed.
  auto* in = other->GetTransform().Find("In")->GetSceneObject().GetComponent<Stats>();
  ASSERT_TRUE(in);
  // From In, ".." is Other, whose own Twin holds a Deep. Starting at the outer root would find the
  // first Twin there, which has none.
  EXPECT_EQ(in->art.Get(), other->GetTransform().Find("Twin/Deep"));
  ASSERT_TRUE(in->buddy);
  // "../../Twin" climbs from In through Other to the root and takes the first match there.
  EXPECT_EQ(in->buddy->hp, 11);  // the first Twin
}

}  // namespace

namespace {

// Limits and values in messages read as plain numbers where they are short, and always read back.
TEST(NumberText, PlainDecimalsWhereShortExponentsBeyondAlwaysExact) {
  struct Case {
    double value;
    // Chooses the overload. The value is stored as a double either way, and for floats it is
    // narrowed just before the call.
    bool isFloat;
    const char* text;
  };
  // The text expected is the shortest that reads back to the same number of that type. The largest
  // float therefore needs only 3.4028235e+38, and its smallest positive one, about 1.4e-45, is
  // told apart by 1e-45.
  const Case cases[] = {
      {50, true, "50"},          {50, false, "50"},       {0.5, true, "0.5"},        {0.1, true, "0.1"},
      {0.1, false, "0.1"},       {-1000, true, "-1000"},  {120000, true, "120000"},  {1e-45, true, "1e-45"},
      {1e30, true, "1e+30"},     {0, true, "0"},          {1.0 / 3, false, "0.3333333333333333"},
      {3.4028234663852886e38, true, "3.4028235e+38"},
  };
  for (const Case& c : cases) {
    // Without the cast a float case would be printed with the digits of a double, which needs more
    // of them to be exact.
    const std::string text = c.isFloat ? engine::NumberText(static_cast<float>(c.value)) : engine::NumberText(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    // Reads back with the parser of the same width, as the short text promises exactness for that
    // type only.
    if (c.isFloat)
      EXPECT_EQ(std::strtof(text.c_str(), nullptr), static_cast<float>(c.value));
    else
      EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value);
  }
}

}  // namespace
