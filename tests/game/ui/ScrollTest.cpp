/*
 * Checks page snapping, the routing of drags and wheel input between nested scroll views, and the
 * fitting of a rectangle to the screen's safe area. The pager tests set a normalised position,
 * send an end-drag event and let frames run until the glide has finished. The nested tests move
 * the headless pointer instead, so hit testing and drag forwarding take part. Both rigs run one
 * frame after spawning, and the tests rely on the state that frame sets up, such as the page count
 * and the parent link.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/ui/OverlayRig.h"
#include "game/ui/ScrollList.h"
#include "game/ui/ScrollViewEX.h"
#include "game/ui/UiAdaptScreenSafeArea.h"

namespace {

using game::Direction;
using game::ScrollList;
using game::ScrollViewEX;
using overlaytest::OverlayRig;

// A 1000 x 800 horizontal pager in the middle of the screen with n pages of its own width.
std::string PagerJson(int pages) {
  // Page i sits at x = i * 1000 and the content is as wide as all pages together. With three pages
  // the content is 3000 wide in a 1000 wide view, so it can travel 2000 and page 1 rests at the
  // normalised position 0.5.
  std::string children;
  for (int i = 0; i < pages; ++i) {
    if (i) children += ",";
    children += R"({"name":"Page)" + std::to_string(i) + R"(","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],"anchoredPosition":[)" +
                std::to_string(i * 1000) + R"(,0],"sizeDelta":[1000,800]}]})";
  }
  // With no pages the content keeps the width of one page, so the view has a content rectangle
  // with nothing to scroll.
  return R"({"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
    {"name":"Pager","components":[{"type":"RectTransform","sizeDelta":[1000,800]},{"type":"Image"},
       {"type":"ScrollViewEX","content":"Content","horizontal":true,"vertical":false},{"type":"ScrollList"}],
     "children":[{"name":"Content","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],
                  "sizeDelta":[)" + std::to_string(std::max(pages, 1) * 1000) + R"(,800]}],"children":[)" + children + "]}]}]}";
}

// Records in shown each page the list reports. The callback is added after the first frame, so the
// record holds only what the test itself causes, and it captures this, so the rig must stay where
// it was built.
struct PagerRig : OverlayRig {
  ScrollViewEX* view = nullptr;
  ScrollList* list = nullptr;
  std::vector<int> shown;
  explicit PagerRig(int pages) {
    engine::SceneObject* root = Spawn(PagerJson(pages).c_str());
    engine::SceneObject& pager = root->GetTransform().Find("Pager")->GetSceneObject();
    view = pager.GetComponent<ScrollViewEX>();
    list = pager.GetComponent<ScrollList>();
    Run(1.0f / 60.0f);  // starts the pager
    list->AddShowCB([this](int page) { shown.push_back(page); });
  }
  // Releases a drag at a normalised position and lets the glide finish.
  float ReleaseAt(float p) {
    // The position is set directly and only the end of the drag is sent, so the release point is
    // exact and does not depend on pointer steps. The 36 frames that follow outlast the glide.
    view->SetHorizontalNormalizedPosition(p);
    engine::PointerEventData e;
    engine::ExecuteEndDrag(view->GetSceneObject(), e);
    Run(0.6f);
    return view->HorizontalNormalizedPosition();
  }
};

// The clamp values alternate between page positions and the borders halfway between them: pages at
// 0, 0.5 and 1, borders at 0.25 and 0.75.
TEST(ScrollList, ThreePagesSnapToTheNearestPage) {
  PagerRig rig(3);
  EXPECT_EQ(rig.list->listNum, 3);
  EXPECT_EQ(rig.list->clampValues, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  struct Case {
    float release, target;
  };
  // 0.2 lies below the first border and returns to page 0, while 0.3 lies above it and goes to
  // page 1. 0.75 is exactly on a border and stays with the lower page; 0.8 reaches page 2.
  for (const Case& c : std::vector<Case>{{0.2f, 0}, {0.3f, 0.5f}, {0.75f, 0.5f}, {0.8f, 1}})
    EXPECT_NEAR(rig.ReleaseAt(c.release), c.target, 1e-4f) << "released at " << c.release;
  // Page 1 is listed twice because a release reports its page even when that page was already
  // showing.
  EXPECT_EQ(rig.shown, (std::vector<int>{0, 1, 1, 2}));
}

// The single border belongs to the lower page: 0.5 goes back to page 0, and 0.502, two pixels
// further on a travel of 1000, goes on to page 1.
TEST(ScrollList, TwoPagesSplitAtTheMiddle) {
  PagerRig rig(2);
  EXPECT_EQ(rig.list->clampValues, (std::vector<float>{0, 0.5f, 1}));
  EXPECT_NEAR(rig.ReleaseAt(0.5f), 0, 1e-4f);
  EXPECT_NEAR(rig.ReleaseAt(0.502f), 1, 1e-4f);
  EXPECT_EQ(rig.shown, (std::vector<int>{0, 1}));
}

// Both callbacks hear the first release. After the removal by key only the rig's own one hears the
// second, so other ends with page 2 alone.
TEST(ScrollList, ShowCBCanBeRemoved) {
  PagerRig rig(3);
  std::vector<int> other;
  const int key = rig.list->AddShowCB([&](int page) { other.push_back(page); });
  rig.ReleaseAt(0.8f);
  rig.list->RemoveShowCB(key);
  rig.ReleaseAt(0.1f);
  EXPECT_EQ(other, std::vector<int>{2});
  EXPECT_EQ(rig.shown, (std::vector<int>{2, 0}));
}

TEST(ScrollList, ShowGlidesWithoutTellingShowCB) {
  PagerRig rig(3);
  rig.list->Show(1);
  // After 15 frames the glide must be under way but unfinished; the 18 frames below complete it.
  rig.Run(0.25f);
  const float midway = rig.view->HorizontalNormalizedPosition();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 0.5f);
  rig.Run(0.3f);
  EXPECT_NEAR(rig.view->HorizontalNormalizedPosition(), 0.5f, 1e-4f);
  // A new glide replaces the running one instead of fighting it.
  rig.list->Show(2);
  rig.Run(0.1f);
  // The glide to page 2 has run for only 6 frames here. If it kept running beside the new one, the
  // view could not be relied on to settle at 0.
  rig.list->Show(0);
  rig.Run(0.6f);
  EXPECT_NEAR(rig.view->HorizontalNormalizedPosition(), 0, 1e-4f);
  EXPECT_TRUE(rig.shown.empty());
  engine::LogCapture log;
  // Pages count from 0, so with three pages 3 is the first number out of range; it is logged with
  // the page named.
  rig.list->Show(3);
  EXPECT_TRUE(log.Contains("page 3"));
}

// One page leaves no border, only the position 0, so a release at 0.9 comes back to 0 and still
// reports page 0. With no pages the list of positions is empty, a release reports nothing, and
// even page 0 is out of range for Show.
TEST(ScrollList, OnePageSnapsToZeroAndNoPagesDoNothing) {
  {
    PagerRig rig(1);
    EXPECT_EQ(rig.list->clampValues, (std::vector<float>{0}));
    EXPECT_NEAR(rig.ReleaseAt(0.9f), 0, 1e-6f);
    rig.list->Show(0);
    rig.Run(0.6f);
    EXPECT_EQ(rig.shown, (std::vector<int>{0}));
  }
  {
    PagerRig rig(0);
    EXPECT_EQ(rig.list->listNum, 0);
    EXPECT_TRUE(rig.list->clampValues.empty());
    rig.ReleaseAt(0.5f);
    EXPECT_TRUE(rig.shown.empty());
    engine::LogCapture log;
    rig.list->Show(0);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
}

// An outer horizontal pager whose first page holds an inner horizontal-only view, dragged through the real pointer path.
struct NestedRig : OverlayRig {
  // The outer view covers x 40 to 1040 on the 1080 wide screen and the inner one x 140 to 940, y
  // 660 to 1260, so a press at the centre lands on the inner view. The outer content can travel
  // 2000 and the inner 1600, so the short leftward drags used here never reach an end.
  ScrollViewEX* outer = nullptr;
  ScrollViewEX* inner = nullptr;
  int outerEnds = 0, innerEnds = 0;
  NestedRig() {
    engine::SceneObject* root = Spawn(R"({"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
      {"name":"Outer","components":[{"type":"RectTransform","sizeDelta":[1000,800]},{"type":"Image"},
         {"type":"ScrollViewEX","content":"Content","horizontal":true,"vertical":false}],
       "children":[{"name":"Content","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],"sizeDelta":[3000,800]}],
         "children":[{"name":"Inner","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],"anchoredPosition":[100,0],"sizeDelta":[800,600]},
                        {"type":"Image"},{"type":"ScrollViewEX","content":"List","horizontal":true,"vertical":false}],
           "children":[{"name":"List","components":[{"type":"RectTransform","anchorMin":[0,0.5],"anchorMax":[0,0.5],"pivot":[0,0.5],"sizeDelta":[2400,600]}]}]}]}]}]})");
    outer = root->GetTransform().Find("Outer")->GetSceneObject().GetComponent<ScrollViewEX>();
    inner = root->GetTransform().Find("Outer/Content/Inner")->GetSceneObject().GetComponent<ScrollViewEX>();
    outer->AddEndDrag([this] { ++outerEnds; });
    inner->AddEndDrag([this] { ++innerEnds; });
    Run(1.0f / 60.0f);
  }
  float OuterX() { return outer->Content()->AnchoredPosition().x; }
  float InnerX() { return inner->Content()->AnchoredPosition().x; }
  // Press in the inner view, move by the offset over a few frames, release.
  void Drag(engine::Vec2 offset) {
    const engine::Vec2 from(540, 960);
    // The press gets a frame of its own before any movement, so the moves are seen as a drag from
    // that point. Each quarter step keeps the direction of the whole offset: (-120, 30) starts
    // with (-30, 7.5).
    platform.SetPointer(true, from);
    Run(1.0f / 60.0f);
    for (int i = 1; i <= 4; ++i) {
      platform.SetPointer(true, from + offset * (static_cast<float>(i) / 4.0f));
      Run(1.0f / 60.0f);
    }
    platform.SetPointer(false, from + offset);
    Run(1.0f / 60.0f);
  }
};

// The larger part of the movement picks the direction, and a tie such as (-60, 60) counts as
// vertical. The inner view scrolls sideways, so a vertical drag goes to the outer view as a whole,
// its end event included. A fresh rig for each case keeps positions and end counts from carrying
// over.
TEST(ScrollViewEX, CrossDirectionDragsGoToTheEnclosingView) {
  struct Case {
    engine::Vec2 offset;
    bool toParent;
  };
  for (const Case& c : std::vector<Case>{{{-30, -120}, true}, {{-60, 60}, true}, {{-120, 30}, false}}) {
    NestedRig rig;
    EXPECT_EQ(rig.inner->parent.Get(), rig.outer);
    EXPECT_EQ(rig.inner->curDirection, Direction::Horizontal);
    rig.Drag(c.offset);
    const float moved = c.offset.x;  // both views scroll sideways only
    if (c.toParent) {
      EXPECT_EQ(rig.inner->dragDirection, Direction::Vertical);
      // The outer view also scrolls sideways only, so a forwarded drag of (-30, -120) moves it by
      // -30 and the vertical part has no effect.
      EXPECT_NEAR(rig.OuterX(), moved, 1e-3f) << c.offset.x << "," << c.offset.y;
      EXPECT_FLOAT_EQ(rig.InnerX(), 0);
      EXPECT_EQ(rig.outerEnds, 1);
      EXPECT_EQ(rig.innerEnds, 0);
    } else {
      EXPECT_EQ(rig.inner->dragDirection, Direction::Horizontal);
      EXPECT_NEAR(rig.InnerX(), moved, 1e-3f);
      EXPECT_FLOAT_EQ(rig.OuterX(), 0);
      EXPECT_EQ(rig.innerEnds, 1);
      EXPECT_EQ(rig.outerEnds, 0);
    }
  }
}

TEST(ScrollViewEX, ScrollWheelFollowsTheLastDragDirection) {
  NestedRig rig;
  rig.Drag({-120, 30});  // sideways: the inner view keeps the wheel
  const float inner = rig.InnerX(), outer = rig.OuterX();
  // The pointer rests where the drag released it, at (420, 990), still over the inner view. A
  // vertical wheel step moves a sideways view along x, here to the left.
  rig.platform.AddScroll({0, 5});
  rig.Run(1.0f / 60.0f);
  EXPECT_LT(rig.InnerX(), inner);
  EXPECT_FLOAT_EQ(rig.OuterX(), outer);
  rig.Drag({-10, -120});  // upright: now the wheel goes to the outer view
  // Both positions are read again because the upright drag has itself moved the outer view by -10.
  const float outer2 = rig.OuterX(), inner2 = rig.InnerX();
  rig.platform.AddScroll({0, 5});
  rig.Run(1.0f / 60.0f);
  EXPECT_LT(rig.OuterX(), outer2);
  EXPECT_FLOAT_EQ(rig.InnerX(), inner2);
}

TEST(ScrollViewEX, WithoutEnclosingViewEveryDragIsItsOwn) {
  NestedRig rig;
  EXPECT_EQ(rig.outer->parent.Get(), nullptr);
  EXPECT_EQ(rig.outer->curDirection, Direction::Horizontal);
  engine::PointerEventData e;
  // The events are built by hand and sent straight to the outer view, so the inner view under that
  // point plays no part. The pointer goes from x = 540 to 500, hence the expected -40.
  e.position = e.pressPosition = {540, 960};
  e.delta = {0, -100};  // across its direction, but there is no one to hand it to
  engine::ExecuteBeginDrag(rig.outer->GetSceneObject(), e);
  e.position = {500, 860};
  e.delta = {-40, -100};
  engine::ExecuteDrag(rig.outer->GetSceneObject(), e);
  engine::ExecuteEndDrag(rig.outer->GetSceneObject(), e);
  EXPECT_NEAR(rig.OuterX(), -40, 1e-3f);
  EXPECT_EQ(rig.outerEnds, 1);
  // A view whose parent is gone handles its drags itself too.
  rig.scene.Destroy(rig.outer);
  // The frame lets the destruction take effect, after which the inner view's reference to its
  // parent reads as null.
  rig.Run(1.0f / 60.0f);
  ASSERT_EQ(rig.inner->parent.Get(), nullptr);
  rig.Drag({-20, -120});
  EXPECT_EQ(rig.innerEnds, 1);
}

// Parents set by hand in a loop: a cross drag comes back round and is handled, not passed on forever.
TEST(ScrollViewEX, ParentsInALoopDoNotForwardForever) {
  NestedRig rig;
  // Inner and outer now name each other as parent. The upright drag goes from inner to outer and
  // back to inner, which takes it: it moves by -20 and counts the single end event.
  rig.outer->parent = rig.inner;
  rig.Drag({-20, -120});
  EXPECT_NEAR(rig.InnerX(), -20, 1e-3f);
  EXPECT_EQ(rig.innerEnds, 1);
  EXPECT_EQ(rig.outerEnds, 0);
}

// The safe area becomes anchors by dividing its edges by the screen size. For 1080 x 2400 with 60
// free below and a height of 2240, the lower anchor is 60 / 2400 = 0.025 and the upper one 2300 /
// 2400.
TEST(UiAdaptScreenSafeArea, FitsTheSafeArea) {
  struct Case {
    int w, h;
    bool cutOut;
    engine::ScreenRect safe;
    engine::Vec2 anchorMin, anchorMax;
  };
  for (const Case& c : std::vector<Case>{{1080, 1920, false, {}, {0, 0}, {1, 1}},
                                         {1080, 2400, true, {0, 60, 1080, 2240}, {0, 0.025f}, {1, 2300.0f / 2400.0f}},
                                         {2400, 1080, true, {90, 0, 2220, 1080}, {0.0375f, 0}, {0.9625f, 1}}}) {
    OverlayRig rig(c.w, c.h);
    // Set before the first frame, so the component meets the cut-out screen when it starts.
    if (c.cutOut) rig.platform.SetSafeArea(c.safe);
    engine::SceneObject* root = rig.Spawn(R"({"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
      {"name":"Safe","components":[{"type":"RectTransform","anchorMin":[0.2,0.2],"anchorMax":[0.3,0.3],"anchoredPosition":[40,50],"sizeDelta":[100,70]},
                                   {"type":"UiAdaptScreenSafeArea"}]}]})");
    rig.Run(1.0f / 60.0f);
    auto* fit = root->GetTransform().Find("Safe")->GetSceneObject().GetComponent<game::UiAdaptScreenSafeArea>();
    engine::RectTransform& rect = *fit->_rectTrans.Get();
    EXPECT_NEAR(rect.AnchorMin().x, c.anchorMin.x, 1e-6f);
    EXPECT_NEAR(rect.AnchorMin().y, c.anchorMin.y, 1e-6f);
    EXPECT_NEAR(rect.AnchorMax().x, c.anchorMax.x, 1e-6f);
    EXPECT_NEAR(rect.AnchorMax().y, c.anchorMax.y, 1e-6f);
    // The template gives an offset and a size on purpose: both must be reset to zero, or the
    // rectangle would not match its anchors.
    EXPECT_EQ(rect.SizeDelta(), engine::Vec2(0));
    EXPECT_EQ(rect.AnchoredPosition(), engine::Vec2(0));
    // On screen it covers exactly the safe area.
    const engine::ScreenRect safe = rig.platform.SafeArea();
    engine::Vec3 corners[4];
    rect.GetWorldCorners(corners);
    EXPECT_NEAR(corners[0].x, safe.x, 0.01f);
    EXPECT_NEAR(corners[0].y, safe.y, 0.01f);
    EXPECT_NEAR(corners[2].x, safe.x + safe.width, 0.01f);
    EXPECT_NEAR(corners[2].y, safe.y + safe.height, 0.01f);
  }
}

}  // namespace
