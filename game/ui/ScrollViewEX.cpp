/*
 * Routes drags between nested scroll views. OnBeginDrag fixes the drag's direction, and the later
 * events of that drag are sent by the same choice, so one view normally gets the whole gesture.
 * Forwarded events run the parent's own handlers, which may pass them further up in turn.
 */
#include "game/ui/ScrollViewEX.h"

#include <cmath>

#include "engine/assets/JsonFields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace game {

void ScrollViewEX::Awake() {
  engine::ScrollRect::Awake();
  // A parent set beforehand wins. The search begins one object up, so the view cannot find itself.
  if (!parent) {
    engine::Transform* up = GetTransform().Parent();
    parent = up ? up->GetSceneObject().GetComponentInParent<ScrollViewEX>(true) : nullptr;
  }
  // Read once here; a view that scrolls both ways counts as horizontal.
  curDirection = Horizontal() ? Direction::Horizontal : Direction::Vertical;
}

ScrollViewEX* ScrollViewEX::Forwardee() const {
  ScrollViewEX* p = parent.Get();
  return p && p != this && !forwarding && dragDirection != curDirection ? p : nullptr;
}

// True means the parent has been sent the event and the caller must skip its base handling, or
// both views would scroll.
template <class Send>
bool ScrollViewEX::Forward(Send&& send) {
  ScrollViewEX* p = Forwardee();
  if (!p) return false;
  forwarding = true;
  send(p->GetSceneObject());
  forwarding = false;
  return true;
}

void ScrollViewEX::OnBeginDrag(engine::PointerEventData& e) {
  // Equal movement counts as vertical.
  dragDirection = std::abs(e.delta.x) > std::abs(e.delta.y) ? Direction::Horizontal : Direction::Vertical;
  if (Forward([&](engine::SceneObject& to) { engine::ExecuteBeginDrag(to, e); })) return;
  engine::ScrollRect::OnBeginDrag(e);
}

void ScrollViewEX::OnDrag(engine::PointerEventData& e) {
  if (Forward([&](engine::SceneObject& to) { engine::ExecuteDrag(to, e); })) return;
  engine::ScrollRect::OnDrag(e);
}

void ScrollViewEX::OnEndDrag(engine::PointerEventData& e) {
  if (Forward([&](engine::SceneObject& to) { engine::ExecuteEndDrag(to, e); })) return;
  engine::ScrollRect::OnEndDrag(e);
  // Raised after the base class has finished the drag, and not reached when the event was
  // forwarded.
  EndDrag.Invoke();
}

// Scroll events do not set a direction; they follow that of the last drag, which is Vertical until
// a first drag begins.
void ScrollViewEX::OnScroll(engine::PointerEventData& e) {
  if (Forward([&](engine::SceneObject& to) { engine::ExecuteScroll(to, e); })) return;
  engine::ScrollRect::OnScroll(e);
}

void ScrollViewEX::Reflect(engine::FieldList<ScrollViewEX>& f) { f.Inherit<engine::ScrollRect>().Add("parent", &ScrollViewEX::parent); }

}  // namespace game
