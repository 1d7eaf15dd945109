/*
 * Fits a rectangle to the safe area through its anchors. Init has to run before AdaptAnchorsValue:
 * it stores the rectangle the second step uses and clears the offsets, so that the anchors alone
 * decide the result.
 */
#include "game/ui/UiAdaptScreenSafeArea.h"

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

namespace game {

void UiAdaptScreenSafeArea::Init() {
  _rectTrans = GetSceneObject().GetComponent<engine::RectTransform>();
  engine::RectTransform* rect = _rectTrans.Get();
  if (!rect) {
    engine::Log::Error("UiAdaptScreenSafeArea on " + GetSceneObject().Name() + ": no RectTransform");
    return;
  }
  // Full anchors with zero offset and size delta fill the parent, which is also what remains if
  // the next step returns early.
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetAnchoredPosition({0, 0});
  rect->SetSizeDelta({0, 0});
}

void UiAdaptScreenSafeArea::AdaptAnchorsValue() {
  engine::RectTransform* rect = _rectTrans.Get();
  const engine::Platform* platform = GetScene().GetPlatform();
  if (!rect || !platform) return;
  const float w = static_cast<float>(platform->NativeWidth());
  const float h = static_cast<float>(platform->NativeHeight());
  // Both sizes are divisors below, so zero must not get past this point.
  if (w <= 0 || h <= 0) {
    engine::Log::Error("UiAdaptScreenSafeArea: display size is not positive; the rectangle fills its parent");
    return;
  }
  // On a 1000 by 2000 display with a safe area at y 100, full width and 1800 high, the anchors run
  // from (0, 0.05) to (1, 0.95).
  const engine::ScreenRect safe = platform->SafeArea();
  rect->SetAnchorMin({safe.x / w, safe.y / h});
  rect->SetAnchorMax({(safe.x + safe.width) / w, (safe.y + safe.height) / h});
}

}  // namespace game
