#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A scroll view: its own rectangle is the viewport, content (a descendant) is moved by drags and the
// scroll wheel along the enabled axes and kept inside (clamped movement, no inertia or elasticity).
// The handlers are virtual so that a derived view can route events elsewhere.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
 public:
  static void Reflect(FieldList<ScrollRect>& f);

  RectTransform* Content() const { return content.Get(); }
  void SetContent(RectTransform* value) { content = value; }
  bool Horizontal() const { return horizontal; }
  bool Vertical() const { return vertical; }
  void SetHorizontal(bool value) { horizontal = value; }
  void SetVertical(bool value) { vertical = value; }

  // 0 = content at its left end, 1 = at its right end; 0 when the content is not wider than the viewport.
  float HorizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float value);
  bool IsDragging() const { return dragging; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 protected:
  // Content rectangle and viewport in the viewport's local units.
  bool Bounds(UiRect& view, UiRect& contentRect) const;
  // Moves the content by an offset in viewport units, clamped along the enabled axes.
  void MoveContent(Vec2 offset);
  void MoveContent(Vec2 offset, bool alongX, bool alongY);

 private:
  Vec2 ViewportPoint(const Vec2& screen) const;

  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = true;
  float scrollSensitivity = 1;
  bool dragging = false;
  Vec2 lastPointer{0, 0};  // viewport units
};

}  // namespace engine
