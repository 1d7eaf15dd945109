#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"

namespace engine {

// An axis-aligned rectangle: min corner and size.
struct UiRect {
  Vec2 min{0, 0};
  Vec2 size{0, 0};
  Vec2 Max() const { return min + size; }
  bool Contains(const Vec2& p) const { return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y; }
};

// The rectangle of a widget, laid out inside its parent's rectangle (the parent object's RectTransform;
// a widget whose parent has none lays out in an empty rectangle at the parent's origin).
//
// Anchors are fractions of the parent rectangle; the widget's size is the anchored span plus sizeDelta;
// its pivot (a fraction of its own size) sits at the anchor point (the anchor span at the pivot
// fraction) plus anchoredPosition. The layout drives the transform's local x and y, so world positions
// of widgets are screen pixels under an overlay canvas. anchoredPosition is kept when the parent
// changes size; a local position set on the transform from outside (say SetPosition) is taken over as
// the new anchoredPosition at the next layout or read. A widget's template places it with
// anchoredPosition; its node "position" x and y are replaced when it is set up.
class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  static void Reflect(FieldList<RectTransform>& f);

  const Vec2& AnchorMin() const { return anchorMin; }
  const Vec2& AnchorMax() const { return anchorMax; }
  const Vec2& Pivot() const { return pivot; }
  const Vec2& SizeDelta() const { return sizeDelta; }
  Vec2 AnchoredPosition() const;
  void SetAnchorMin(const Vec2& value);
  void SetAnchorMax(const Vec2& value);
  void SetPivot(const Vec2& value);
  void SetSizeDelta(const Vec2& value) { sizeDelta = value; }
  void SetAnchoredPosition(const Vec2& value);
  // Sets the size along one axis, keeping the anchors (sizeDelta takes up the difference).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // This widget's rectangle in its own local units, relative to its pivot.
  UiRect Rect() const;
  // The parent's rectangle in the parent's local units (empty when the parent has no RectTransform).
  UiRect ParentRect() const;
  // Corners in world units (screen pixels under an overlay canvas): bottom-left, top-left, top-right,
  // bottom-right.
  void GetWorldCorners(Vec3 out[4]) const;
  // Whether a screen (world) point falls inside the rectangle, in the widget's own plane.
  bool ContainsWorldPoint(const Vec2& point) const { return ContainsWorldPoint(point, Rect()); }
  bool ContainsWorldPoint(const Vec2& point, const UiRect& ownRect) const;
  // Rect() for a known parent rectangle (tree walks pass it down instead of recomputing it).
  UiRect RectIn(const UiRect& parent) const;

  // Writes the transform's local position from the layout, first taking over a position moved from
  // outside. The canvas runs it on every widget, parents first, before input and drawing.
  void ApplyLayout() { ApplyLayoutIn(ParentRect()); }
  void ApplyLayoutIn(const UiRect& parent);

  void Awake() override { ApplyLayout(); }

 private:
  Vec2 AnchorReference(const UiRect& parent) const;
  void ApplyLayoutKeeping();

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  // What the last layout wrote, to tell an outside move from our own.
  bool applied = false;
  Vec2 appliedLocal{0, 0};
  Vec2 appliedAnchor{0, 0};
};

// The object's RectTransform, or null: an exact type test, cheaper than a cast per component on the
// per-frame layout and hit-test walks.
inline RectTransform* RectOf(const SceneObject& object) {
  for (const auto& c : object.Components())
    if (IsExactly<RectTransform>(*c)) return static_cast<RectTransform*>(c.get());
  return nullptr;
}

}  // namespace engine
