#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// Places the active child widgets of its object end to end from the left edge of its rectangle, in
// child order, each at the width it has now: a child that grows or shrinks (a tween on its size, say)
// moves the ones after it. Heights and vertical places are left alone. The canvas runs it in its
// layout pass, before the children are laid out.
class HorizontalLayoutGroup final : public Component {
 public:
  static void Reflect(FieldList<HorizontalLayoutGroup>&) {}

  // own: the rectangle of this object in its local units.
  void Arrange(const UiRect& own) const;
};

}  // namespace engine
