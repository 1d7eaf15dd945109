#pragma once
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

// One pointer event as widgets receive it. Positions are screen pixels, origin bottom-left.
struct PointerEventData {
  Vec2 position{0, 0};
  // Movement this event stands for: since the previous frame for drag and scroll events; since the
  // press for the begin-drag event, so that its direction is that of the gesture so far.
  Vec2 delta{0, 0};
  Vec2 pressPosition{0, 0};
  Vec2 scrollDelta{0, 0};
};

// Interfaces a component implements to receive pointer events. The event system sends each event to the
// nearest object, from the widget under the pointer up through its ancestors, that has a handler.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

// Whether the object has an active, enabled component implementing handler H.
template <class H>
bool HasHandler(const SceneObject& object) {
  for (const auto& c : object.Components()) {
    if (auto* h = dynamic_cast<H*>(c.get()); h && c->IsActiveAndEnabled()) return true;
  }
  return false;
}

// The object itself or its nearest ancestor with a handler H; null when none.
template <class H>
SceneObject* FindHandlerObject(SceneObject* from) {
  for (SceneObject* o = from; o; o = o->ParentObject())
    if (HasHandler<H>(*o)) return o;
  return nullptr;
}

// Sends an event to every active, enabled handler H on the object (not its ancestors), in component
// order; this is also how a widget forwards an event to another object. True when one handled it.
template <class H, class F>
bool ExecuteEvent(SceneObject& target, F&& call) {
  bool any = false;
  const Ref<SceneObject> keep(&target);
  for (size_t i = 0; keep && i < target.Components().size(); ++i) {
    Component* c = target.Components()[i].get();
    if (auto* h = dynamic_cast<H*>(c); h && c->IsActiveAndEnabled()) {
      call(*h);
      any = true;
    }
  }
  return any;
}

inline bool ExecuteBeginDrag(SceneObject& t, PointerEventData& e) {
  return ExecuteEvent<IBeginDragHandler>(t, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
}
inline bool ExecuteDrag(SceneObject& t, PointerEventData& e) {
  return ExecuteEvent<IDragHandler>(t, [&](IDragHandler& h) { h.OnDrag(e); });
}
inline bool ExecuteEndDrag(SceneObject& t, PointerEventData& e) {
  return ExecuteEvent<IEndDragHandler>(t, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
}
inline bool ExecuteScroll(SceneObject& t, PointerEventData& e) {
  return ExecuteEvent<IScrollHandler>(t, [&](IScrollHandler& h) { h.OnScroll(e); });
}

}  // namespace engine
