/*
 * Drives pointer, wheel and text field input through a headless 1080 x 1920 screen and checks
 * which widget reacts. The tests build a canvas from JSON text with Make; to send input they set
 * the platform's pointer or wheel state and run a frame to have it handled. A click goes from the
 * button's bound name to the Panel above it, whose calls list is the record that is compared.
 * Screen y grows upwards and one canvas unit is one pixel here, so sizes in the templates and
 * pointer positions can be compared directly.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"

namespace uitest {

// Exposes named click operations the way windows do, and records which ran.
class Panel : public engine::Component, public engine::ClickOperationSource {
 public:
  // Names are appended in the order the operations run. The tests compare the whole list, so a
  // repeated or misordered click fails them too.
  std::vector<std::string> calls;
  void ClickBtnBack() { calls.push_back("Back"); }
  void ClickBtnFront() { calls.push_back("Front"); }
  engine::Action FindClickOperation(std::string_view name) override {
    if (name == "ClickBtnBack") return engine::Action::Bind(this, &Panel::ClickBtnBack);
    if (name == "ClickBtnFront") return engine::Action::Bind(this, &Panel::ClickBtnFront);
    // An unmatched name gives an empty action, which is reported as an error when a button is
    // bound; the ClickBtnNope test relies on it.
    return nullptr;
  }
};

}  // namespace uitest

namespace {

using engine::Vec2;

// Back fills the left half of the screen; Front, a later sibling, covers its top half; Glass, drawn
// last over everything, is not a raycast target; Hidden is an inactive button over Back's lower part.
constexpr const char* kPanel = R"({"name":"Canvas","components":[{"type":"Canvas"},{"type":"Panel"}],"children":[
  {"name":"Back","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0.5,1],"sizeDelta":[0,0]},
     {"type":"Image"},{"type":"Button","onClick":"ClickBtnBack"}]},
  {"name":"Front","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0.5,1],"sizeDelta":[0,0]},
     {"type":"Image"},{"type":"Button","onClick":["ClickBtnFront"]}]},
  {"name":"Hidden","active":false,"components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0.5,0.25],"sizeDelta":[0,0]},
     {"type":"Image"},{"type":"Button","onClick":"ClickBtnFront"}]},
  {"name":"Glass","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
     {"type":"Image","raycastTarget":false}]}
]})";

// The member order matters: the store takes the registry and the scene takes the platform's
// address, so both are built before their users and destroyed after them. The input reference is
// good only as long as the scene lives.
struct InputFixture {
  engine::ComponentRegistry registry;
  engine::ResourceStore store{WB_ASSETS_DIR, registry};
  engine::HeadlessPlatform platform{"", 1080, 1920};
  engine::Scene scene{&platform};
  engine::UiInput& input = scene.AddSystem<engine::UiInput>(scene);
  // The store already has the registry at this point, but the types only need to be in it before
  // the first Make, whose JSON names them.
  InputFixture() {
    engine::RegisterUiComponents(registry);
    registry.Register<uitest::Panel>("Panel");
  }
  // The JSON comes from the string, and path serves as the template's name in error messages. The
  // result is null when no template could be made, so callers assert on it before use.
  engine::SceneObject* Make(const char* json, const std::string& path = "mem/panel") {
    auto t = engine::ParseTemplate(engine::Json::parse(json), path, store);
    return t ? t->Instantiate(scene) : nullptr;
  }
  void Frame() { scene.RunFrame(1 / 60.f); }
  // Press and release get a frame each, so the press is handled before the release arrives.
  // Afterwards the pointer rests at the same point with the button up.
  void Tap(Vec2 at) {
    platform.SetPointer(true, at);
    Frame();
    platform.SetPointer(false, at);
    Frame();
  }
};

TEST(UiInput, ClickLandsOnTheTopmostWidgetOnly) {
  InputFixture f;
  auto* root = f.Make(kPanel);
  ASSERT_TRUE(root);
  auto* panel = root->GetComponent<uitest::Panel>();
  f.Frame();
  struct Case {
    Vec2 at;
    std::vector<std::string> calls;
  };
  // Both buttons span x 0 to 540; Back takes y 0 to 1920 and Front y 960 to 1920. Hidden would
  // take y 0 to 480, so (100, 100) is the point inside its rectangle, and Back still gets that
  // click.
  const Case cases[] = {
      {{100, 1500}, {"Front"}},  // Front over Back; Glass lets it through
      {{100, 800}, {"Back"}},    // only Back; the inactive Hidden does not catch it
      {{100, 100}, {"Back"}},
      {{900, 800}, {}},          // right half: no raycast target at all
  };
  for (const Case& c : cases) {
    // One panel serves all the cases, so each starts from an empty list.
    panel->calls.clear();
    f.Tap(c.at);
    EXPECT_EQ(panel->calls, c.calls) << c.at.x << "," << c.at.y;
  }
}

TEST(UiInput, HigherSortOrderCanvasIsOnTop) {
  InputFixture f;
  const char* over = R"({"name":"Over","components":[{"type":"Canvas","sortOrder":5},{"type":"Panel"}],"children":[
    {"name":"B","components":[{"type":"RectTransform","sizeDelta":[400,400]},{"type":"Image"},{"type":"Button","onClick":"ClickBtnFront"}]}]})";
  auto* top = f.Make(over);
  auto* below = f.Make(kPanel);  // set up later, yet below
  f.Frame();
  // B keeps the default centred anchors, so its 400 x 400 square covers x 340 to 740 and y 760 to
  // 1160, with this tap in the middle.
  f.Tap({540, 960});
  EXPECT_EQ(top->GetComponent<uitest::Panel>()->calls, std::vector<std::string>{"Front"});
  EXPECT_TRUE(below->GetComponent<uitest::Panel>()->calls.empty());
  // Closed (inactive) canvases catch nothing.
  top->SetActive(false);
  // This point lies inside B's square as well as in Back, and below Front's lower edge at 960.
  // Back can get the click only if the inactive canvas is passed over.
  f.Tap({500, 800});
  EXPECT_EQ(below->GetComponent<uitest::Panel>()->calls, std::vector<std::string>{"Back"});
}

TEST(UiInput, PressAndReleaseMustMeetOnTheSameWidget) {
  InputFixture f;
  auto* root = f.Make(kPanel);
  auto* panel = root->GetComponent<uitest::Panel>();
  f.Frame();
  f.platform.SetPointer(true, {100, 1500});
  f.Frame();
  EXPECT_TRUE(f.input.IsPointerOverUi());
  // The held pointer slides from Front down to Back, so the release below finds a different button
  // from the one pressed. Neither may run.
  f.platform.SetPointer(true, {100, 800});
  f.Frame();
  f.platform.SetPointer(false, {100, 800});
  f.Frame();
  EXPECT_TRUE(panel->calls.empty());

  // A non-interactable button swallows the press but runs nothing; code listeners run after bound ones.
  auto* front = root->GetTransform().Find("Front")->GetSceneObject().GetComponent<engine::Button>();
  front->AddListener([&] { panel->calls.push_back("listener"); });
  front->SetInteractable(false);
  f.Tap({100, 1500});
  // Back lies under the same point, so the empty list also shows that the disabled Front did not
  // let the click fall through.
  EXPECT_TRUE(panel->calls.empty());
  front->SetInteractable(true);
  f.Tap({100, 1500});
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Front", "listener"}));

  // Only Glass covers this point, and as it is no raycast target the pointer counts as being off
  // the UI.
  f.platform.SetPointer(false, {900, 800});
  f.Frame();
  EXPECT_FALSE(f.input.IsPointerOverUi());

  // A tap that presses and releases inside one frame clicks once, and leaves nothing pressed behind.
  panel->calls.clear();
  f.platform.TapWithinNextFrame({100, 1500});
  f.Frame();
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Front", "listener"}));
  // The list is not cleared first: one added "Back" shows both that the short tap clicked once and
  // that the next ordinary press works normally.
  f.Tap({100, 800});
  EXPECT_EQ(panel->calls, (std::vector<std::string>{"Front", "listener", "Back"}));
}

TEST(UiInput, UnknownBoundNameIsAnErrorNamingTemplateAndKey) {
  InputFixture f;
  // The capture has to exist before Make, because bad names are reported while the template is
  // being turned into objects.
  engine::LogCapture log;
  auto* root = f.Make(R"({"name":"C","components":[{"type":"Canvas"},{"type":"Panel"}],"children":[
    {"name":"B","components":[{"type":"RectTransform"},{"type":"Image"},{"type":"Button","onClick":["ClickBtnBack","ClickBtnNope"]}]}]})",
                      "ResTemplates/ui/Broken");
  ASSERT_TRUE(root);
  // Exactly one line is expected, so the valid ClickBtnBack in the same list must be bound without
  // a message.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("ResTemplates/ui/Broken: children[0].components[2].onClick"));
  EXPECT_TRUE(log.Contains("uitest::Panel has no click operation \"ClickBtnNope\""));
  auto* button = root->GetTransform().Find("B")->GetSceneObject().GetComponent<engine::Button>();
  // A bad name costs only itself: the button is still created and keeps the other binding.
  EXPECT_EQ(button->BoundNames(), std::vector<std::string>{"ClickBtnBack"});

  // With nothing above that exposes click operations.
  log.Clear();
  // The object is still created without a panel to bind to; the failed binding is just logged.
  ASSERT_TRUE(f.Make(R"({"name":"Lone","components":[{"type":"Button","onClick":"ClickBtnBack"}]})", "mem/lone"));
  EXPECT_TRUE(log.Contains("mem/lone: components[0].onClick: click operation \"ClickBtnBack\""));
}

// A 500-wide viewport over 1500-wide content holding a button.
constexpr const char* kScroll = R"({"name":"Canvas","components":[{"type":"Canvas"},{"type":"Panel"}],"children":[
  {"name":"View","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],
      "anchoredPosition":[100,100],"sizeDelta":[500,300]},{"type":"Image"},{"type":"ScrollRect","content":"Content","vertical":false}],
   "children":[{"name":"Content","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],
      "sizeDelta":[1500,0]}],
     "children":[{"name":"Btn","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],
        "sizeDelta":[200,200]},{"type":"Image"},{"type":"Button","onClick":"ClickBtnBack"}]}]}]}
]})";

TEST(UiInput, DragScrollsContentAndCancelsTheClick) {
  InputFixture f;
  auto* root = f.Make(kScroll);
  ASSERT_TRUE(root);
  auto* panel = root->GetComponent<uitest::Panel>();
  auto* scroll = root->GetTransform().Find("View")->GetSceneObject().GetComponent<engine::ScrollRect>();
  f.Frame();
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);
  // Press on the button inside the content, drag 300 px left in steps, release.
  f.platform.SetPointer(true, {200, 200});
  f.Frame();
  // The pointer leaves the view once x drops below 100, and the drag must go on following it
  // there.
  for (int x = 180; x >= -100; x -= 20) {
    f.platform.SetPointer(true, {static_cast<float>(x), 210});
    f.Frame();
  }
  EXPECT_TRUE(scroll->IsDragging());
  f.platform.SetPointer(false, {-100, 210});
  f.Frame();
  EXPECT_FALSE(scroll->IsDragging());
  EXPECT_TRUE(panel->calls.empty()) << "a drag is not a click";
  // Content of 1500 in a view of 500 leaves 1000 to scroll. Moving from x 200 to -100 is 300, and
  // 300 / 1000 = 0.3, so no distance is lost at the start of the drag.
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.3f, 1e-4f);

  // Dragging far past the end clamps at 1; setting the position places the content.
  f.platform.SetPointer(true, {500, 200});
  f.Frame();
  for (int x = 450; x >= -2000; x -= 50) {
    f.platform.SetPointer(true, {static_cast<float>(x), 200});
    f.Frame();
  }
  f.platform.SetPointer(false, {-2000, 200});
  f.Frame();
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 1);
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.5f, 1e-5f);
  auto* content = root->GetTransform().Find("View/Content");
  // The content's pivot is on its left edge, so its position is that edge: the view's left side at
  // 100 less half of the 1000 scroll range, or -400.
  EXPECT_NEAR(content->Position().x, 100 - 500, 1e-3f);

  // A short tap on the button still clicks.
  scroll->SetHorizontalNormalizedPosition(0);
  // Position 0 brings the button back under this point; at 0.5 it would span x -400 to -200. The
  // list was never cleared, so the two drags must have added nothing.
  f.Tap({150, 150});
  EXPECT_EQ(panel->calls, std::vector<std::string>{"Back"});
}

TEST(UiInput, ScrollWheelReachesTheViewUnderThePointerForOneFrame) {
  InputFixture f;
  auto* root = f.Make(kScroll);
  auto* scroll = root->GetTransform().Find("View")->GetSceneObject().GetComponent<engine::ScrollRect>();
  f.platform.SetPointer(false, {800, 1500});  // over no widget
  f.platform.AddScroll({0, 100});
  f.Frame();
  EXPECT_FLOAT_EQ(scroll->HorizontalNormalizedPosition(), 0);
  f.platform.SetPointer(false, {150, 150});  // over the button inside the content: the view above takes it
  // This view scrolls sideways only, yet it takes the vertical wheel: 100 of the 1000 units of
  // range gives 0.1. Had the first wheel movement been kept for later, the result would be 0.2.
  f.platform.AddScroll({0, 100});
  f.Frame();
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.1f, 1e-4f);
  f.Frame();
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.1f, 1e-4f) << "the wheel moves once";
}

// Forwards every drag event to another object, as a nested scroll view hands drags to its parent.
class Forwarder : public engine::Component, public engine::IBeginDragHandler, public engine::IDragHandler,
                  public engine::IEndDragHandler {
 public:
  // Must be set before the first drag, since the handlers dereference it without a check.
  engine::Ref<engine::SceneObject> to;
  // Begin, move and end are all passed on with the same event object, so the target can start,
  // follow and finish the drag as if it had been hit itself.
  void OnBeginDrag(engine::PointerEventData& e) override { engine::ExecuteBeginDrag(*to, e); }
  void OnDrag(engine::PointerEventData& e) override { engine::ExecuteDrag(*to, e); }
  void OnEndDrag(engine::PointerEventData& e) override { engine::ExecuteEndDrag(*to, e); }
};

TEST(UiInput, DragEventsCanBeForwardedToAnotherObject) {
  InputFixture f;
  auto* root = f.Make(kScroll);
  auto* view = root->GetTransform().Find("View");
  auto* scroll = view->GetSceneObject().GetComponent<engine::ScrollRect>();
  // A widget over the view that takes drags itself and forwards them.
  auto* cover = f.scene.CreateObject("Cover", &root->GetTransform());
  auto* rect = cover->AddComponent<engine::RectTransform>();
  // With anchors and pivot at the bottom left, the position is the lower left corner, giving x 100
  // to 600 and y 100 to 400, the same area as View.
  rect->SetAnchorMin(Vec2(0));
  rect->SetAnchorMax(Vec2(0));
  rect->SetPivot(Vec2(0));
  rect->SetSizeDelta(Vec2(500, 300));
  rect->SetAnchoredPosition(Vec2(100, 100));
  // The image gives the pointer something to hit. Cover was added to the canvas after View, so it
  // lies on top and takes the press.
  cover->AddComponent<engine::Image>();
  cover->AddComponent<Forwarder>()->to = &view->GetSceneObject();
  f.Frame();
  f.platform.SetPointer(true, {400, 200});
  f.Frame();
  for (int x = 380; x >= 300; x -= 20) {
    f.platform.SetPointer(true, {static_cast<float>(x), 200});
    f.Frame();
  }
  EXPECT_TRUE(scroll->IsDragging());
  f.platform.SetPointer(false, {300, 200});
  f.Frame();
  EXPECT_FALSE(scroll->IsDragging());
  // The pointer went from x 400 to 300, and 100 of the 1000 units of range is 0.1, the same as for
  // a direct drag.
  EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.1f, 1e-4f);
}

TEST(UiInput, InputFieldFocusesOnClickAndReportsTheEndOfAnEdit) {
  InputFixture f;
  auto* root = f.Make(R"({"name":"C","components":[{"type":"Canvas"}],"children":[
    {"name":"Field","components":[{"type":"RectTransform","sizeDelta":[600,100]},{"type":"Image"},
       {"type":"InputField","text":"Anna","textComponent":"Shown"}],
     "children":[{"name":"Shown","components":[{"type":"RectTransform"},{"type":"Text","raycastTarget":false}]}]}]})");
  ASSERT_TRUE(root);
  auto* field = root->GetTransform().Find("Field")->GetSceneObject().GetComponent<engine::InputField>();
  auto* shown = root->GetTransform().Find("Field/Shown")->GetSceneObject().GetComponent<engine::Text>();
  std::vector<std::string> ended;
  field->onEndEdit.Subscribe([&](const std::string& text) { ended.push_back(text); });
  f.Frame();
  EXPECT_EQ(shown->GetText(), "Anna");
  field->EndEdit();  // not focused: nothing to end
  EXPECT_TRUE(ended.empty());
  // The field is centred, covering x 240 to 840 and y 910 to 1010. Shown is no raycast target, so
  // the click reaches the field.
  f.Tap({540, 960});
  EXPECT_TRUE(field->IsFocused());
  field->SetText("Bob");
  // No frame runs in between: SetText has to update the shown text at once.
  EXPECT_EQ(shown->GetText(), "Bob");
  EXPECT_TRUE(ended.empty()) << "setting the text is not the end of an edit";
  field->EndEdit();
  // The first call ends the edit and the second finds none to end, so the listener hears "Bob"
  // once.
  field->EndEdit();
  EXPECT_EQ(ended, std::vector<std::string>{"Bob"});
}

}  // namespace
