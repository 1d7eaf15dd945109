/*
 * Converts between anchors, pivot and sizes on one side and the transform's local position on the
 * other. RectIn and AnchorReference compute the layout from a parent rectangle, and ApplyLayoutIn
 * writes it to the transform and remembers what it wrote. AnchoredPosition compares the transform
 * with that record to notice a move made from outside.
 */
#include "engine/ui/RectTransform.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void RectTransform::Reflect(FieldList<RectTransform>& f) {
  f.Add("anchorMin", &RectTransform::anchorMin)
      .Add("anchorMax", &RectTransform::anchorMax)
      .Add("pivot", &RectTransform::pivot)
      .Add("anchoredPosition", &RectTransform::anchoredPosition)
      .Add("sizeDelta", &RectTransform::sizeDelta);
}

UiRect RectTransform::ParentRect() const {
  const Transform* parent = GetTransform().Parent();
  if (!parent) return {};
  const auto* rect = RectOf(parent->GetSceneObject());
  return rect ? rect->Rect() : UiRect{};
}

UiRect RectTransform::Rect() const { return RectIn(ParentRect()); }

UiRect RectTransform::RectIn(const UiRect& parent) const {
  // For a parent 400 wide, anchors 0 to 1 and sizeDelta -20, the width is 380; a pivot of 0.5 puts
  // min at -190.
  const Vec2 size = parent.size * (anchorMax - anchorMin) + sizeDelta;
  return {-pivot * size, size};
}

Vec2 RectTransform::AnchorReference(const UiRect& parent) const {
  // A parent from -200 to 200 with anchors 0.25 to 0.75 and pivot 0 gives -200 + 400 * 0.25 =
  // -100.
  return parent.min + parent.size * (anchorMin + (anchorMax - anchorMin) * pivot);
}

Vec2 RectTransform::AnchoredPosition() const {
  const Vec3& local = GetTransform().LocalPosition();
  // Measured from the anchor of the last layout, so a parent resized since then does not count as
  // a move. Before any layout the stored value wins over the transform.
  if (applied && (local.x != appliedLocal.x || local.y != appliedLocal.y)) return Vec2(local) - appliedAnchor;
  return anchoredPosition;
}

void RectTransform::ApplyLayoutIn(const UiRect& parent) {
  // Has to come before the applied values are overwritten, or an outside move would be lost.
  anchoredPosition = AnchoredPosition();
  const Vec2 anchor = AnchorReference(parent);
  const Vec2 local = anchor + anchoredPosition;
  Transform& t = GetTransform();
  if (t.LocalPosition().x != local.x || t.LocalPosition().y != local.y)
    t.SetLocalPosition(Vec3(local, t.LocalPosition().z));
  applied = true;
  appliedLocal = local;
  appliedAnchor = anchor;
}

void RectTransform::SetAnchoredPosition(const Vec2& value) {
  anchoredPosition = value;
  applied = false;  // the new value wins over whatever the transform holds
  ApplyLayoutKeeping();
}

void RectTransform::SetAnchorMin(const Vec2& value) {
  // Takes over an outside move while the old anchor record still counts; ApplyLayoutKeeping drops
  // that record. The other anchor setter and SetPivot do the same.
  anchoredPosition = AnchoredPosition();
  anchorMin = value;
  ApplyLayoutKeeping();
}

void RectTransform::SetAnchorMax(const Vec2& value) {
  anchoredPosition = AnchoredPosition();
  anchorMax = value;
  ApplyLayoutKeeping();
}

void RectTransform::SetPivot(const Vec2& value) {
  anchoredPosition = AnchoredPosition();
  pivot = value;
  ApplyLayoutKeeping();
}

void RectTransform::ApplyLayoutKeeping() {
  applied = false;
  ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = axis == Axis::Horizontal ? 0 : 1;
  const UiRect parent = ParentRect();
  // Solves RectIn for sizeDelta: 300 wanted in a parent of 400 with an anchor span of 0.5 gives
  // 100. No layout is needed, as the local position does not depend on sizeDelta.
  sizeDelta[i] = size - parent.size[i] * (anchorMax[i] - anchorMin[i]);
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  const UiRect r = Rect();
  const Vec2 mx = r.Max();
  const Transform& t = GetTransform();
  out[0] = t.TransformPoint(Vec3(r.min.x, r.min.y, 0));
  out[1] = t.TransformPoint(Vec3(r.min.x, mx.y, 0));
  out[2] = t.TransformPoint(Vec3(mx.x, mx.y, 0));
  out[3] = t.TransformPoint(Vec3(mx.x, r.min.y, 0));
}

bool RectTransform::ContainsWorldPoint(const Vec2& point, const UiRect& ownRect) const {
  // The local point (x, y, 0) on the widget's plane that lands on the screen point: world x and y are
  // linear in local x and y, a 2 x 2 system. An edge-on widget catches nothing.
  const Mat4& m = GetTransform().LocalToWorld();
  const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
  const float det = a * d - b * c;
  if (std::abs(det) < 1e-12f) return false;
  const float px = point.x - m[3][0], py = point.y - m[3][1];
  // Cramer's rule. With scale 2 and origin (100, 50), the point (110, 70) gives px 10, py 20 and
  // det 4, so local (5, 10).
  return ownRect.Contains(Vec2((d * px - b * py) / det, (a * py - c * px) / det));
}

}  // namespace engine
