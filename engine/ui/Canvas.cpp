#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/assets/JsonFields.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInput.h"

namespace engine {

void Canvas::Reflect(FieldList<Canvas>& f) {
  f.Add("referenceResolution", &Canvas::referenceResolution).Add("sortOrder", &Canvas::sortOrder);
}

Vec2 Canvas::ScreenSize() const {
  const Platform* platform = GetScene().GetPlatform();
  if (!platform) return referenceResolution;  // no screen: one canvas unit per pixel
  return Vec2(static_cast<float>(platform->ScreenWidth()), static_cast<float>(platform->ScreenHeight()));
}

float Canvas::ScaleFactor() const {
  const Vec2 screen = ScreenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

void Canvas::Awake() {
  if (!GetSceneObject().GetComponent<RectTransform>()) GetSceneObject().AddComponent<RectTransform>();
  Refresh();
  if (auto* input = GetScene().GetSystem<UiInput>()) input->AddCanvas(*this);
}

bool Canvas::IsRoot() const {
  const Transform* parent = GetTransform().Parent();
  return !parent || !parent->GetSceneObject().GetComponentInParent<Canvas>(true);
}

void Canvas::Refresh() {
  if (!IsRoot()) return;  // a nested canvas is laid out as a widget of the enclosing one
  Transform& t = GetTransform();
  const float s = ScaleFactor();
  if (t.LocalScale() != Vec3(s, s, 1)) t.SetLocalScale(Vec3(s, s, 1));
  if (t.LocalRotation() != Quat(1, 0, 0, 0)) t.SetLocalRotation(Quat(1, 0, 0, 0));
  auto* rect = GetSceneObject().GetComponent<RectTransform>();
  if (!rect) return;
  rect->SetAnchorMin(Vec2(0));
  rect->SetAnchorMax(Vec2(0));
  rect->SetPivot(Vec2(0));
  rect->SetSizeDelta(Size());
  rect->SetAnchoredPosition(Vec2(0));
}

namespace {
void LayoutChildren(Transform& t, const UiRect& parentRect) {
  for (const auto& c : t.GetSceneObject().Components())  // exact type test: this walk runs on every widget
    if (IsExactly<HorizontalLayoutGroup>(*c) && c->IsActiveAndEnabled())
      static_cast<const HorizontalLayoutGroup&>(*c).Arrange(parentRect);
  for (Transform* child : t.Children()) {
    UiRect own;
    if (auto* rect = RectOf(child->GetSceneObject())) {
      rect->ApplyLayoutIn(parentRect);
      own = rect->RectIn(parentRect);
    }
    LayoutChildren(*child, own);
  }
}
}  // namespace

void Canvas::Layout() {
  Refresh();
  const auto* rect = GetSceneObject().GetComponent<RectTransform>();
  LayoutChildren(GetTransform(), rect ? rect->Rect() : UiRect{});
}

std::vector<Canvas*> DrawnRootCanvases(const Scene& scene) {
  std::vector<Canvas*> canvases;
  for (Canvas* canvas : scene.FindComponents<Canvas>())
    if (canvas->IsRoot() && canvas->IsActiveAndEnabled() && canvas->GetSceneObject().ActiveInHierarchy()) canvases.push_back(canvas);
  std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  return canvases;
}

}  // namespace engine
