/*
 * Turns the platform's pointer state into widget events. Each input phase lays out the canvases,
 * walks them in draw order for the topmost graphic under the pointer, then handles scroll, press,
 * drag and release in that order. The press and drag targets are chosen at the press and kept in
 * Refs until the release, so a gesture stays with its objects wherever the pointer goes. Layout
 * must come before hit testing, which reads the positions it wrote.
 */
#include "engine/ui/UiInput.h"

#include <algorithm>

#include "engine/core/Platform.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

UiInput::UiInput(Scene& s) : scene(s) {
  for (Canvas* c : scene.FindComponents<Canvas>(true)) AddCanvas(*c);
}

// Adding a canvas twice keeps its first place, which decides ties in the sort order.
void UiInput::AddCanvas(Canvas& canvas) {
  for (const auto& c : canvases)
    if (c.Get() == &canvas) return;
  canvases.emplace_back(&canvas);
}

void UiInput::RefreshCanvasList() {
  canvases.erase(std::remove_if(canvases.begin(), canvases.end(), [](const Ref<Canvas>& c) { return !c; }), canvases.end());
}

std::vector<Canvas*> UiInput::SortedCanvases() const {
  std::vector<Canvas*> all;
  for (const auto& c : canvases)
    if (Canvas* canvas = c.Get(); canvas && canvas->GetSceneObject().ActiveInHierarchy()) all.push_back(canvas);
  // A canvas inside another canvas is drawn as part of it.
  std::vector<Canvas*> roots;
  for (Canvas* c : all)
    if (c->IsRoot()) roots.push_back(c);
  // Stable, so equal orders keep set-up order: A, B, C with orders 1, 0, 1 become B, A, C, and C
  // is on top.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->SortOrder() < b->SortOrder(); });
  return roots;
}

void UiInput::LayoutAll() {
  RefreshCanvasList();
  for (const auto& c : canvases)
    if (Canvas* canvas = c.Get(); canvas && canvas->IsRoot()) canvas->Layout();
}

namespace {
// The component as a graphic, or null. The engine's two graphics go by exact type; only other
// components pay for the cast.
Graphic* AsGraphic(Component& c) {
  if (IsExactly<Image>(c) || IsExactly<Text>(c)) return static_cast<Graphic*>(&c);
  return dynamic_cast<Graphic*>(&c);
}

// Walks in draw order; the last hit wins.
// parentRect: the rectangle of o's parent, passed down so that no widget recomputes its ancestors.
void HitWalk(const SceneObject& o, const UiRect& parentRect, const Vec2& p, Graphic*& top) {
  // An inactive object hides its whole subtree from the pointer.
  if (!o.ActiveInHierarchy()) return;
  const auto* rect = RectOf(o);
  const UiRect own = rect ? rect->RectIn(parentRect) : UiRect{};
  if (rect) {
    bool tested = false, inside = false;
    for (const auto& c : o.Components()) {
      // The object's own transform and rectangle are no graphics: passed over by address, without a cast.
      if (c.get() == &o.GetTransform() || c.get() == rect) continue;
      Graphic* g = AsGraphic(*c);
      if (!g || !g->RaycastTarget() || !g->IsActiveAndEnabled()) continue;
      // The containment test runs at most once per object, and only when a graphic on it can be
      // hit.
      if (!tested) {
        inside = rect->ContainsWorldPoint(p, own);
        tested = true;
      }
      if (inside) top = g;
    }
  }
  // Children are walked even when the point misses the parent, so a child sticking out of its
  // parent can still be hit.
  for (const Transform* child : o.GetTransform().Children()) HitWalk(child->GetSceneObject(), own, p, top);
}
}  // namespace

// Expects LayoutAll to have run. top carries over between canvases, so a hit in a later canvas
// replaces an earlier one.
Graphic* UiInput::RaycastLaidOut(const Vec2& screenPoint) const {
  Graphic* top = nullptr;
  for (Canvas* c : SortedCanvases()) {
    const auto* rect = c->GetSceneObject().GetComponent<RectTransform>();
    HitWalk(c->GetSceneObject(), rect ? rect->ParentRect() : UiRect{}, screenPoint, top);
  }
  return top;
}

Graphic* UiInput::Raycast(const Vec2& screenPoint) {
  LayoutAll();
  return RaycastLaidOut(screenPoint);
}

void UiInput::OnFrame(FramePhase phase) {
  if (phase != FramePhase::Input) return;
  LayoutAll();
  const Platform* platform = scene.GetPlatform();
  if (!platform) {
    overUi = false;
    return;
  }
  const PointerState& p = platform->Pointer();
  Graphic* hit = RaycastLaidOut(p.position);
  overUi = hit != nullptr;
  SceneObject* hitObject = hit ? &hit->GetSceneObject() : nullptr;
  data.position = p.position;
  data.delta = p.delta;
  if (p.scroll != Vec2(0)) {
    // A copy, so the scroll amount does not leak into later press and drag events.
    PointerEventData wheel = data;
    wheel.scrollDelta = p.scroll;
    if (SceneObject* target = FindHandlerObject<IScrollHandler>(hitObject)) ExecuteScroll(*target, wheel);
  }

  if (p.pressedThisFrame) {
    data = PointerEventData{};
    data.position = data.pressPosition = p.position;
    dragging = false;
    SceneObject* down = FindHandlerObject<IPointerDownHandler>(hitObject);
    // A widget that handles only clicks must still become the press target, or its release could
    // not count as a click.
    if (!down) down = FindHandlerObject<IPointerClickHandler>(hitObject);
    pressTarget = down;
    dragTarget = FindHandlerObject<IDragHandler>(hitObject);
    if (down) ExecuteEvent<IPointerDownHandler>(*down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // A quick tap can press and release inside one frame: it is a click all the same.
    if (p.held || !p.releasedThisFrame) return;
  }

  if (p.held) {
    SceneObject* drag = dragTarget.Get();
    // Straight distance from the press, not path length: from (100, 100) to (106, 108) is exactly
    // 10 and starts the drag.
    if (drag && !dragging && glm::length(p.position - data.pressPosition) >= kDragThreshold) {
      dragging = true;
      if (SceneObject* press = pressTarget.Get(); press && press != drag) {
        ExecuteEvent<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        // With no press target left, the release sends neither a second pointer-up nor a click.
        // When press and drag share an object the target stays, so a release over it still clicks.
        pressTarget = nullptr;
      }
      PointerEventData begin = data;
      // The starting frame sends no OnDrag; its movement is already in this delta.
      begin.delta = p.position - data.pressPosition;
      ExecuteBeginDrag(*drag, begin);
    } else if (drag && dragging && p.delta != Vec2(0)) {
      ExecuteDrag(*drag, data);
    }
    return;
  }

  if (p.releasedThisFrame) {
    if (SceneObject* press = pressTarget.Get()) {
      ExecuteEvent<IPointerUpHandler>(*press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
      // pressTarget is checked again because OnPointerUp may have destroyed the object.
      if (pressTarget && FindHandlerObject<IPointerClickHandler>(hitObject) == press)
        ExecuteEvent<IPointerClickHandler>(*press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (SceneObject* drag = dragTarget.Get(); drag && dragging) ExecuteEndDrag(*drag, data);
    pressTarget = nullptr;
    dragTarget = nullptr;
    dragging = false;
  }
}

}  // namespace engine
