#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"

namespace {

using engine::Vec2;
using engine::Vec3;

// A canvas with a widget pinned to the top-left corner, one stretched over the canvas with a 20-unit
// margin, a centred child of the stretched one, and one pinned to the bottom-right.
constexpr const char* kLayout = R"({"name":"Canvas","components":[{"type":"Canvas"}],"children":[
  {"name":"TopLeft","components":[{"type":"RectTransform","anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],
     "anchoredPosition":[20,-30],"sizeDelta":[200,100]}]},
  {"name":"Stretch","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[-40,-40]}],
   "children":[{"name":"Centre","components":[{"type":"RectTransform","sizeDelta":[100,50],"anchoredPosition":[10,0]}]}]},
  {"name":"BottomRight","components":[{"type":"RectTransform","anchorMin":[1,0],"anchorMax":[1,0],"pivot":[1,0],
     "anchoredPosition":[-5,5],"sizeDelta":[300,60]}]}
]})";

// The platform is declared before the scene, which keeps its address, and the registry before the
// store. The constructor body fills both registry and store before a test can call Make.
struct UiFixture {
  engine::ComponentRegistry registry;
  engine::ResourceStore store{WB_ASSETS_DIR, registry};
  engine::HeadlessPlatform platform;
  engine::Scene scene{&platform};
  engine::UiInput& input = scene.AddSystem<engine::UiInput>(scene);
  UiFixture(int w, int h) : platform("", w, h) {
    engine::RegisterUiComponents(registry);
    engine::RegisterUiAssetKinds(store);
  }
  // Returns null when the template is refused, which the unknown field test expects; the other
  // tests need an object.
  engine::SceneObject* Make(const char* json, const std::string& path = "mem/ui") {
    auto t = engine::ParseTemplate(engine::Json::parse(json), path, store);
    return t ? t->Instantiate(scene) : nullptr;
  }
};

// Bottom-left and top-right corners in screen pixels.
std::pair<Vec2, Vec2> Corners(engine::SceneObject& root, const char* path) {
  // The path must name an existing object with a RectTransform, as nothing is checked here.
  // Corners 0 and 2 are opposite each other, and they are the lowest and highest points only for a
  // widget that is not rotated.
  auto* rect = root.GetTransform().Find(path)->GetSceneObject().GetComponent<engine::RectTransform>();
  Vec3 c[4];
  rect->GetWorldCorners(c);
  return {Vec2(c[0]), Vec2(c[2])};
}

void ExpectNear(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

TEST(UiLayout, AnchoredRectsOnPortraitScreens) {
  struct Case {
    int w, h;
    // The values follow the smaller of w / 1080 and h / 1920. For 1536 x 2048 these are 1.422 and
    // 1.067, so height decides and the canvas becomes 1536 / 1.067 = 1440 units wide.
    float scale;  // pixels per canvas unit
    Vec2 canvas;  // canvas units
  };
  // Tall phone: width limits; wide tablet: height limits, the canvas widens; half-size: scaled down.
  const Case cases[] = {{1080, 1920, 1, {1080, 1920}},
                        {1080, 2400, 1, {1080, 2400}},
                        {540, 960, 0.5f, {1080, 1920}},
                        {1536, 2048, 2048.f / 1920, {1536 / (2048.f / 1920), 1920}}};
  for (const Case& c : cases) {
    UiFixture f(c.w, c.h);
    auto* root = f.Make(kLayout);
    ASSERT_TRUE(root);
    f.scene.RunFrame(1 / 60.f);
    const std::string tag = std::to_string(c.w) + "x" + std::to_string(c.h);
    auto* canvas = root->GetComponent<engine::Canvas>();
    EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-5f) << tag;
    ExpectNear(canvas->Size(), c.canvas, tag + " canvas");
    const float s = c.scale, W = c.canvas.x, H = c.canvas.y;
    auto [tlMin, tlMax] = Corners(*root, "TopLeft");
    // The pivot is the widget's own top left corner, placed 20 right of and 30 below the canvas
    // corner. At 540 x 960 the box is x 10 to 110 and y 895 to 945 px.
    ExpectNear(tlMin, Vec2(20, H - 130) * s, tag + " TopLeft min");
    ExpectNear(tlMax, Vec2(220, H - 30) * s, tag + " TopLeft max");
    auto [stMin, stMax] = Corners(*root, "Stretch");
    // A sizeDelta of -40 on a stretched widget takes 40 off the canvas size, shared equally by
    // both sides around the central pivot: a margin of 20.
    ExpectNear(stMin, Vec2(20, 20) * s, tag + " Stretch min");
    ExpectNear(stMax, Vec2(W - 20, H - 20) * s, tag + " Stretch max");
    auto [ceMin, ceMax] = Corners(*root, "Stretch/Centre");
    // Stretch has equal margins, so its middle is the canvas middle. At 1080 x 1920 the box is x
    // 500 to 600 and y 935 to 985.
    ExpectNear(ceMin, Vec2(W / 2 + 10 - 50, H / 2 - 25) * s, tag + " Centre min");
    ExpectNear(ceMax, Vec2(W / 2 + 10 + 50, H / 2 + 25) * s, tag + " Centre max");
    auto [brMin, brMax] = Corners(*root, "BottomRight");
    // The offset of -5 moves the right edge to W - 5, and the width of 300 puts the left edge at W
    // - 305.
    ExpectNear(brMin, Vec2(W - 305, 5) * s, tag + " BottomRight min");
    ExpectNear(brMax, Vec2(W - 5, 65) * s, tag + " BottomRight max");
  }
}

TEST(UiLayout, ScreenChangeKeepsAnchoredPositionsAndOutsideMovesStick) {
  UiFixture f(1080, 1920);
  auto* root = f.Make(kLayout);
  f.scene.RunFrame(1 / 60.f);
  f.platform.SetScreenSize(1080, 2400);
  f.scene.RunFrame(1 / 60.f);
  auto [tlMin, tlMax] = Corners(*root, "TopLeft");
  ExpectNear(tlMax, Vec2(220, 2370), "TopLeft follows the top edge");
  auto* centre = root->GetTransform().Find("Stretch/Centre");
  ExpectNear(Vec2(centre->Position()), Vec2(550, 1200), "Centre follows the middle");

  // A widget moved by its transform (a label following a building) keeps that place.
  centre->SetPosition(Vec3(300, 400, 0));
  auto* rect = centre->GetSceneObject().GetComponent<engine::RectTransform>();
  // The position is counted from the middle of Stretch, (540, 1200) on the taller screen, which
  // gives (-240, -800).
  ExpectNear(rect->AnchoredPosition(), Vec2(300 - 540, 400 - 1200), "taken over as anchoredPosition");
  f.scene.RunFrame(1 / 60.f);
  // A frame lays the widget out again from its anchored position, so it stays put only because the
  // move was carried over into that value.
  ExpectNear(Vec2(centre->Position()), Vec2(300, 400), "the layout keeps it");

  // Size along one axis with the current anchors: stretched widgets take it up in sizeDelta.
  auto* stretch = root->GetTransform().Find("Stretch")->GetSceneObject().GetComponent<engine::RectTransform>();
  stretch->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 600);
  EXPECT_FLOAT_EQ(stretch->Rect().size.x, 600);
  // The anchors span the canvas width of 1080, so a width of 600 is stored as -480. The height is
  // untouched: 2400 - 40 = 2360.
  EXPECT_FLOAT_EQ(stretch->SizeDelta().x, 600 - 1080);
  EXPECT_FLOAT_EQ(stretch->Rect().size.y, 2360);
}

TEST(UiLayout, HitTestFollowsRotationAndScale) {
  UiFixture f(540, 960);  // canvas scale 0.5
  auto* root = f.Make(R"({"name":"C","components":[{"type":"Canvas"}],"children":[
    {"name":"Bar","rotation":[0,0,90],"scale":[2,1,1],"components":[{"type":"RectTransform","sizeDelta":[200,50]}]}]})");
  f.scene.RunFrame(1 / 60.f);
  auto* bar = engine::RectOf(root->GetTransform().Find("Bar")->GetSceneObject());
  ASSERT_TRUE(bar);
  // Centre (270, 480) px; 400 x 50 canvas units turned upright: 25 px wide, 200 px tall.
  struct Case {
    Vec2 at;
    bool inside;
  };
  // The bar covers x 257.5 to 282.5 and y 380 to 580, so the points lie just inside and just
  // outside its edges. (370, 480) is where the bar's end would be without the rotation.
  const Case cases[] = {{{270, 480}, true}, {{270, 575}, true}, {{270, 585}, false},
                        {{280, 480}, true}, {{285, 480}, false}, {{370, 480}, false}};
  for (const Case& c : cases) EXPECT_EQ(bar->ContainsWorldPoint(c.at), c.inside) << c.at.x << "," << c.at.y;
}

// Exact type tests match a component's own type only, never a base or a sibling type, also for
// components the template loader made; the hit test finds text and images through them.
TEST(UiLayout, ExactTypeTestsMatchTheOwnTypeOnly) {
  using engine::IsExactly;
  UiFixture f(1080, 1920);
  auto* root = f.Make(R"({"name":"C","components":[{"type":"Canvas"}],"children":[
    {"name":"Caption","components":[{"type":"RectTransform","sizeDelta":[200,50]},{"type":"Image"},{"type":"Text"}]}]})");
  ASSERT_TRUE(root);
  const engine::SceneObject& caption = root->GetTransform().Find("Caption")->GetSceneObject();
  const auto& components = caption.Components();
  ASSERT_EQ(components.size(), 4u);
  struct Case {
    bool transform, rect, graphic, image, text;
  };
  const Case cases[] = {{true, false, false, false, false},   // Transform
                        {false, true, false, false, false},   // RectTransform
                        {false, false, false, true, false},   // Image
                        {false, false, false, false, true}};  // Text
  for (size_t i = 0; i < components.size(); ++i) {
    const engine::Component& c = *components[i];
    EXPECT_EQ(IsExactly<engine::Transform>(c), cases[i].transform) << i;
    EXPECT_EQ(IsExactly<engine::RectTransform>(c), cases[i].rect) << i;
    EXPECT_EQ(IsExactly<engine::Graphic>(c), cases[i].graphic) << i;
    EXPECT_EQ(IsExactly<engine::Image>(c), cases[i].image) << i;
    EXPECT_EQ(IsExactly<engine::Text>(c), cases[i].text) << i;
  }
  EXPECT_EQ(engine::RectOf(caption), components[1].get());

  // The later graphic is on top; one that lets the pointer through leaves it to the one below.
  auto* image = static_cast<engine::Graphic*>(components[2].get());
  auto* text = static_cast<engine::Graphic*>(components[3].get());
  EXPECT_EQ(f.input.Raycast({540, 960}), text);
  text->SetRaycastTarget(false);
  EXPECT_EQ(f.input.Raycast({540, 960}), image);
  image->SetRaycastTarget(false);
  EXPECT_EQ(f.input.Raycast({540, 960}), nullptr);
}

TEST(UiLayout, MissingSpriteIsReportedOncePerPathAndLeavesTheImageEmpty) {
  UiFixture f(1080, 1920);
  engine::LogCapture log;
  const char* json = R"({"name":"C","components":[{"type":"Canvas"}],"children":[
    {"name":"Icon","components":[{"type":"RectTransform"},{"type":"Image","sprite":"ResSprites/NoSuchSprite","color":[1,0,0,1]}]}]})";
  // The two templates have different names but share the sprite path, so a single log line shows
  // that reports are counted by sprite.
  auto* a = f.Make(json, "mem/a");
  auto* b = f.Make(json, "mem/b");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  // Several frames are run so that a repeated attempt to load the sprite would show up as extra
  // lines.
  for (int i = 0; i < 3; ++i) f.scene.RunFrame(1 / 60.f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("ResSprites/NoSuchSprite"));
  auto* image = a->GetTransform().Find("Icon")->GetSceneObject().GetComponent<engine::Image>();
  EXPECT_EQ(image->GetSprite(), nullptr);
  // The colour from the template still applies although the sprite is missing.
  EXPECT_EQ(image->GetColor(), engine::Color(1, 0, 0, 1));
}

TEST(UiLayout, TemplateFieldErrorsNameFileAndKey) {
  UiFixture f(1080, 1920);
  engine::LogCapture log;
  // An unknown field refuses the whole template, unlike a missing sprite, which still leaves a
  // usable object.
  EXPECT_FALSE(f.Make(R"({"components":[{"type":"Text","fontsize":3}]})", "mem/typo"));
  EXPECT_TRUE(log.Contains("mem/typo: components[0].fontsize: unknown field"));
}

}  // namespace

// The interface pass draws the root canvases that are active and enabled, by sort order and in scene
// order among equals, however they were enabled; nested, disabled and inactive ones are left out.
TEST(UiLayout, DrawnRootCanvasesFollowSortOrderThenSceneOrder) {
  UiFixture ui(1080, 1920);
  auto canvas = [&](const char* name, int sortOrder) {
    return ui.Make((std::string(R"({"name":")") + name + R"(","components":[{"type":"Canvas","sortOrder":)" +
                    std::to_string(sortOrder) + R"(}],"children":[{"name":"Inner","components":[{"type":"Canvas"}]}]})").c_str());
  };
  engine::SceneObject* a = canvas("A", 1);
  canvas("B", 0);
  engine::SceneObject* c = canvas("C", 1);
  engine::SceneObject* d = canvas("D", 0);
  engine::SceneObject* off = canvas("Off", 0);
  engine::SceneObject* inactive = canvas("Inactive", 0);
  off->GetComponent<engine::Canvas>()->SetEnabled(false);
  inactive->SetActive(false);
  // Enabled again after the others: its place still follows the scene.
  a->GetComponent<engine::Canvas>()->SetEnabled(false);
  a->GetComponent<engine::Canvas>()->SetEnabled(true);
  // Moved before B in the scene: the order follows.
  d->GetTransform().SetSiblingIndex(0);
  std::vector<std::string> names;
  for (engine::Canvas* drawn : engine::DrawnRootCanvases(ui.scene)) names.push_back(drawn->GetSceneObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"D", "B", "A", "C"}));
  ui.scene.Destroy(c);
  ui.scene.FlushDestroyed();
  names.clear();
  for (engine::Canvas* drawn : engine::DrawnRootCanvases(ui.scene)) names.push_back(drawn->GetSceneObject().Name());
  EXPECT_EQ(names, (std::vector<std::string>{"D", "B", "A"}));
}
