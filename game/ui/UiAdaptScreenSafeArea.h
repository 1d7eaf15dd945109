#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace game {

// Fits its rectangle to the screen's safe area (clear of notches and rounded corners), once at start.
class UiAdaptScreenSafeArea : public engine::Component {
 public:
  static void Reflect(engine::FieldList<UiAdaptScreenSafeArea>&) {}

  engine::Ref<engine::RectTransform> _rectTrans;

  void Start() override {
    Init();
    AdaptAnchorsValue();
  }
  // Makes the rectangle fill its parent exactly.
  void Init();
  // Anchors the rectangle to the safe area, as fractions of the native display size.
  void AdaptAnchorsValue();
};

}  // namespace game
