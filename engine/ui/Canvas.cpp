/*
 * Fits widget trees to the screen and decides the order in which canvases are drawn. Enabled
 * canvases enter themselves in a list held as a scene system, from which DrawnRootCanvases picks
 * and sorts the roots. Layout first makes a root canvas match the current screen through Refresh,
 * then walks down the tree, handing each parent's rectangle to its children. The scale comes from
 * the screen size whenever it is asked for, so a resize takes effect at the next Layout.
 */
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
  f.Add("referenceResolution", &Canvas::referenceResolution)
      .Add("sortOrder", &Canvas::sortOrder)
      .Add("turnsWithScreen", &Canvas::turnsWithScreen);
}

Vec2 Canvas::ScreenSize() const {
  const Platform* platform = GetScene().GetPlatform();
  if (!platform) return referenceResolution;  // no screen: one canvas unit per pixel
  return Vec2(static_cast<float>(platform->ScreenWidth()), static_cast<float>(platform->ScreenHeight()));
}

namespace {
// The smaller ratio lets both axes fit: a 1440 x 2960 screen over 1080 x 1920 gives min(1.333,
// 1.542) = 1.333. An empty size yields 1, so that callers can divide by the result.
float FitScale(const Vec2& screen, const Vec2& reference) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  return std::min(screen.x / reference.x, screen.y / reference.y);
}
}  // namespace

float Canvas::ScaleFactor() const {
  const Vec2 screen = ScreenSize();
  const Vec2& r = referenceResolution;
  // Turned when screen and reference differ in orientation; a square screen leaves the reference
  // as it is. At 1920 x 1080 a turning portrait canvas gets factor 1 instead of 0.5625.
  const bool turned = turnsWithScreen && (screen.x > screen.y) != (r.x > r.y) && screen.x != screen.y;
  return FitScale(screen, turned ? Vec2(r.y, r.x) : r);
}

float Canvas::UnturnedScaleFactor() const { return FitScale(ScreenSize(), referenceResolution); }

Vec2 Canvas::Size() const { return ScreenSize() / ScaleFactor(); }

namespace {

// The scene's active and enabled canvases, kept as they come and go, so that a frame's interface pass
// need not search every object of the scene for them.
class CanvasList final : public SceneSystem {
 public:
  std::vector<Canvas*> canvases;
};

// Sibling indices from the root down: compared in order, they give scene order.
std::vector<int> ScenePath(const Transform& t) {
  std::vector<int> path;
  for (const Transform* at = &t; at; at = at->Parent()) path.push_back(at->GetSiblingIndex());
  // Collected from the object upwards, then reversed so that the comparison is decided nearest the
  // root: {0, 2} comes before {1, 0}.
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void Canvas::OnEnable() {
  Scene& scene = GetScene();
  auto* list = scene.GetSystem<CanvasList>();
  // The first canvas enabled in a scene creates the list; until then DrawnRootCanvases finds none
  // and returns empty.
  if (!list) list = &scene.AddSystem<CanvasList>();
  list->canvases.push_back(this);
}

void Canvas::OnDisable() {
  if (auto* list = GetScene().GetSystem<CanvasList>()) {
    auto& v = list->canvases;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}

void Canvas::Awake() {
  // Must come before Refresh, which writes the canvas size into this component.
  if (!GetSceneObject().GetComponent<RectTransform>()) GetSceneObject().AddComponent<RectTransform>();
  Refresh();
  if (auto* input = GetScene().GetSystem<UiInput>()) input->AddCanvas(*this);
}

bool Canvas::IsRoot() const {
  // The search starts at the parent, since starting at this object would find the canvas itself.
  const Transform* parent = GetTransform().Parent();
  return !parent || !parent->GetSceneObject().GetComponentInParent<Canvas>(true);
}

void Canvas::Refresh() {
  if (!IsRoot()) return;  // a nested canvas is laid out as a widget of the enclosing one
  Transform& t = GetTransform();
  const float s = ScaleFactor();
  // Written just when it differs, so an unchanged screen does not touch the transform on every
  // layout.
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

void UnturnedScale::ApplyFor(const Canvas& canvas) const {
  // Multiplied by the canvas's own scale this leaves the unturned factor: on a turned 1920 x 1080
  // screen, 0.5625 / 1. A canvas that is not turned gives 1.
  const float s = canvas.UnturnedScaleFactor() / canvas.ScaleFactor();
  Transform& t = GetTransform();
  if (t.LocalScale() != Vec3(s, s, 1)) t.SetLocalScale(Vec3(s, s, 1));
}

namespace {
// Components act on their object before its children are visited. Disabled ones are skipped, but
// the walk still goes into inactive children, so their rectangles are current when they are shown.
void LayoutChildren(const Canvas& canvas, Transform& t, const UiRect& parentRect) {
  for (const auto& c : t.GetSceneObject().Components()) {  // exact type tests: this walk runs on every widget
    if (!c->IsActiveAndEnabled()) continue;
    if (IsExactly<HorizontalLayoutGroup>(*c)) static_cast<const HorizontalLayoutGroup&>(*c).Arrange(parentRect);
    else if (IsExactly<UnturnedScale>(*c)) static_cast<const UnturnedScale&>(*c).ApplyFor(canvas);
  }
  for (Transform* child : t.Children()) {
    // A child without a RectTransform hands this default rectangle down to its own children, not
    // the parent's.
    UiRect own;
    if (auto* rect = RectOf(child->GetSceneObject())) {
      rect->ApplyLayoutIn(parentRect);
      own = rect->RectIn(parentRect);
    }
    LayoutChildren(canvas, *child, own);
  }
}
}  // namespace

void Canvas::Layout() {
  Refresh();
  const auto* rect = GetSceneObject().GetComponent<RectTransform>();
  LayoutChildren(*this, GetTransform(), rect ? rect->Rect() : UiRect{});
}

std::vector<Canvas*> DrawnRootCanvases(const Scene& scene) {
  std::vector<Canvas*> canvases;
  const auto* list = scene.GetSystem<CanvasList>();
  if (!list) return canvases;
  for (Canvas* canvas : list->canvases)
    if (canvas->IsRoot()) canvases.push_back(canvas);
  if (canvases.size() < 2) return canvases;
  // By sort order, and in scene order among equals: the order a walk of the scene gives.
  std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
  // Paths are built once per canvas here, not in each comparison of the sort.
  for (Canvas* canvas : canvases) keyed.emplace_back(canvas, ScenePath(canvas->GetTransform()));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (a.first->SortOrder() != b.first->SortOrder()) return a.first->SortOrder() < b.first->SortOrder();
    return a.second < b.second;
  });
  for (size_t i = 0; i < keyed.size(); ++i) canvases[i] = keyed[i].first;
  return canvases;
}

}  // namespace engine
