/*
 * Packs child widgets into a row by moving a running left edge along by each child's width.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

void HorizontalLayoutGroup::Arrange(const UiRect& own) const {
  float left = own.min.x;
  for (Transform* child : GetTransform().Children()) {
    if (!child->GetSceneObject().ActiveSelf()) continue;
    RectTransform* rect = RectOf(child->GetSceneObject());
    if (!rect) continue;
    rect->ApplyLayoutIn(own);
    const UiRect r = rect->RectIn(own);  // relative to the child's pivot, which sits at its local x
    // With left at -200 and a 100 wide child centred on local x -100, its edge is at -150, so the
    // shift is -50.
    const float shift = left - (child->LocalPosition().x + r.min.x);
    if (shift != 0) {
      rect->SetAnchoredPosition(rect->AnchoredPosition() + Vec2(shift, 0));
      rect->ApplyLayoutIn(own);
    }
    left += r.size.x;
  }
}

}  // namespace engine
