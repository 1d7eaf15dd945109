#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Multicast.h"
#include "engine/core/Ref.h"
#include "engine/ui/ScrollRect.h"

namespace game {

enum class Direction { Horizontal = 0, Vertical = 1 };

// A scroll view that can sit inside another: a drag across its own direction goes to the nearest
// enclosing ScrollViewEX (say a vertical list inside a horizontal pager), and the end of every drag it
// handled itself is reported through EndDrag.
class ScrollViewEX : public engine::ScrollRect {
 public:
  static void Reflect(engine::FieldList<ScrollViewEX>& f);

  Direction curDirection = Direction::Vertical;
  // Decided when a drag begins; holds until the next drag begins.
  Direction dragDirection = Direction::Vertical;
  // Receives cross-direction drags; found among the ancestors when not set.
  engine::Ref<ScrollViewEX> parent;
  // Runs after each drag this view handled itself.
  engine::Multicast<> EndDrag;

  void AddEndDrag(engine::Action callback) { EndDrag.Subscribe(std::move(callback)); }
  void RemoveEndDrag(const engine::Action& callback) { EndDrag.Unsubscribe(callback); }

  void Awake() override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;
  void OnScroll(engine::PointerEventData& e) override;

 private:
  // The parent to hand the current drag to, or null when this view handles it.
  ScrollViewEX* Forwardee() const;
  // Sends an event on to the parent; an event that comes back round (parents set in a loop) is handled here.
  template <class Send>
  bool Forward(Send&& send);

  bool forwarding = false;
};

}  // namespace game
