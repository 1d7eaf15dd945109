/*
 * Takes one component from JSON template to scene object, through a frame and on to destruction,
 * then reads a plain record from JSON. Both structs name their JSON keys in Reflect.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace {
struct Rec {
  int a = 0;
  std::vector<engine::Vec3> v;
  static void Reflect(engine::FieldList<Rec>& f) { f.Add("a", &Rec::a).Add("v", &Rec::v); }
};
struct Comp : engine::Component {
  int hp = 0;
  engine::Ref<engine::Transform> art;
  int updates = 0;
  void Update() override { ++updates; }
  static void Reflect(engine::FieldList<Comp>& f) { f.Add("hp", &Comp::hp).Add("art", &Comp::art); }
};
}  // namespace

TEST(Smoke, TemplateAndRecord) {
  engine::ComponentRegistry reg;
  reg.Register<Comp>("Comp");
  engine::ResourceStore store(WB_ASSETS_DIR, reg);
  // The path in art starts below the node holding the component: "A/B" goes from R to A, then B.
  auto j = engine::Json::parse(R"({"name":"R","components":[{"type":"Comp","hp":5,"art":"A/B"}],
     "children":[{"name":"A","children":[{"name":"B"}]}]})");
  auto t = engine::ParseTemplate(j, "mem", store);
  ASSERT_TRUE(t);
  engine::Scene scene;
  auto* o = t->Instantiate(scene);
  auto* c = o->GetComponent<Comp>();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hp, 5);
  ASSERT_TRUE(c->art);
  EXPECT_EQ(c->art->GetSceneObject().Name(), "B");
  scene.RunFrame(1 / 60.f);
  EXPECT_EQ(c->updates, 1);
  engine::Ref<Comp> ref(c);
  // Destruction takes effect during the next frame, so ref still holds right after this call and
  // is empty after RunFrame.
  scene.Destroy(o);
  EXPECT_TRUE(ref);
  scene.RunFrame(1 / 60.f);
  EXPECT_FALSE(ref);
  Rec r;
  engine::ReadContext ctx("mem");
  // A vector can be an array or an object with named parts.
  EXPECT_TRUE(engine::ReadRecord(engine::Json::parse(R"({"a":3,"v":[[1,2,3],{"x":4}]})"), r, ctx));
  EXPECT_EQ(r.a, 3);
  ASSERT_EQ(r.v.size(), 2u);
  EXPECT_EQ(r.v[1].x, 4);
}
