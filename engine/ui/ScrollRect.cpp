/*
 * Scrolls a content rectangle under a viewport by changing the content's anchored position. Bounds
 * measures both rectangles afresh in the viewport's local space, and MoveContent clamps a wanted
 * offset there before converting it for the content's parent. Drags, the wheel and the position
 * setter end in MoveContent. During a drag, lastPointer holds the point up to which movement has
 * been applied.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/JsonFields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

bool ScrollRect::Bounds(UiRect& view, UiRect& contentRect) const {
  const RectTransform* c = content.Get();
  const auto* viewport = GetSceneObject().GetComponent<RectTransform>();
  if (!c || !viewport) return false;
  view = viewport->Rect();
  Vec3 corners[4];
  c->GetWorldCorners(corners);
  Vec2 lo(INFINITY), hi(-INFINITY);
  for (const Vec3& w : corners) {
    const Vec2 p(GetTransform().InverseTransformPoint(w));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  contentRect = {lo, hi - lo};
  return true;
}

float ScrollRect::HorizontalNormalizedPosition() const {
  UiRect view, c;
  if (!Bounds(view, c)) return 0;
  const float hidden = c.size.x - view.size.x;
  if (hidden <= 0) return 0;
  // View 0 to 100 and content -50 to 250 hide 200 units, so the result is 50 / 200 = 0.25.
  return (view.min.x - c.min.x) / hidden;
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
  UiRect view, c;
  if (!Bounds(view, c)) return;
  const float hidden = c.size.x - view.size.x;
  if (hidden <= 0) return;
  value = std::clamp(value, 0.0f, 1.0f);
  const float wantMin = view.min.x - value * hidden;
  // A programmatic position applies even to a view the user cannot drag sideways.
  MoveContent(Vec2(wantMin - c.min.x, 0), true, false);
}

void ScrollRect::MoveContent(Vec2 offset) { MoveContent(offset, horizontal, vertical); }

void ScrollRect::MoveContent(Vec2 offset, bool alongX, bool alongY) {
  UiRect view, c;
  RectTransform* rect = content.Get();
  if (!Bounds(view, c) || !rect) return;
  for (int i = 0; i < 2; ++i) {
    if (!(i == 0 ? alongX : alongY)) {
      offset[i] = 0;
      continue;
    }
    // Content larger than the view keeps the view covered; smaller content stays inside the view.
    float lo = view.Max()[i] - c.size[i];
    float hi = view.min[i];
    // A view of 0 to 100 lets content 300 wide start from -200 to 0; content 40 wide gives 60 and
    // 0, and without the swap std::clamp would get a reversed range.
    if (lo > hi) std::swap(lo, hi);
    // The position is clamped, not the step, so content already out of range is pulled back even
    // by a zero offset on an enabled axis.
    offset[i] = std::clamp(c.min[i] + offset[i], lo, hi) - c.min[i];
  }
  if (offset == Vec2(0)) return;
  Transform& t = GetTransform();
  const Transform* parent = rect->GetTransform().Parent();
  // Subtracting two transformed points cancels the translation and leaves the rotation and scale
  // that an offset needs.
  const Vec3 worldFrom = t.TransformPoint(Vec3(0, 0, 0));
  const Vec3 worldTo = t.TransformPoint(Vec3(offset, 0));
  Vec2 localOffset(worldTo - worldFrom);
  if (parent) localOffset = Vec2(parent->InverseTransformPoint(worldTo) - parent->InverseTransformPoint(worldFrom));
  rect->SetAnchoredPosition(rect->AnchoredPosition() + localOffset);
}

Vec2 ScrollRect::ViewportPoint(const Vec2& screen) const { return Vec2(GetTransform().InverseTransformPoint(Vec3(screen, 0))); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  dragging = true;
  // From the press, not from where the drag threshold was crossed: the content stays under the finger.
  lastPointer = ViewportPoint(e.pressPosition);
  MoveContent(ViewportPoint(e.position) - lastPointer);
  lastPointer = ViewportPoint(e.position);
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging) return;
  const Vec2 now = ViewportPoint(e.position);
  MoveContent(now - lastPointer);
  // Advances even when the clamp swallowed the step, so reversing at an edge moves the content at
  // once.
  lastPointer = now;
}

void ScrollRect::OnEndDrag(PointerEventData& e) { dragging = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  // Wheel up shows what lies above: the content moves down.
  Vec2 d = e.scrollDelta * scrollSensitivity;
  d.y = -d.y;
  // In a sideways-only view a plain wheel drives x; MoveContent drops the leftover y because
  // vertical is off.
  if (!vertical && horizontal && d.x == 0) d.x = d.y;
  MoveContent(d);
}

void ScrollRect::Reflect(FieldList<ScrollRect>& f) {
  f.Add("content", &ScrollRect::content)
      .Add("horizontal", &ScrollRect::horizontal)
      .Add("vertical", &ScrollRect::vertical)
      .Add("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine
