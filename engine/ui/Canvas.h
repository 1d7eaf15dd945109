#pragma once
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform;

// Root of a screen-space widget tree. Canvas units are reference pixels: the reference size
// (1080 x 1920, portrait) is scaled uniformly by the smaller of width ÷ 1080 and height ÷ 1920, so the
// whole reference layout always fits on the screen and the spare length of the other axis widens or
// lengthens the canvas (a taller phone gets a taller canvas, not a cropped one).
//
// The canvas drives its own transform (world origin = screen bottom-left, scale = the factor) and its
// RectTransform (pivot and anchors at 0, size = the screen in canvas units), so widget world
// positions are screen pixels. It must sit at a root or under unscaled, unrotated parents at the origin.
class Canvas : public Component {
 public:
  static void Reflect(FieldList<Canvas>& f);

  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;

  // Screen pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // The canvas size in canvas units for the current screen.
  Vec2 Size() const;
  int SortOrder() const { return sortOrder; }
  void SetSortOrder(int value) { sortOrder = value; }

  // Not inside another canvas. A nested canvas does not drive its transform or rectangle.
  bool IsRoot() const;
  // Brings the canvas and every widget under it (inactive ones too) up to date, parents first.
  void Layout();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vec2 ScreenSize() const;
  void Refresh();

  Vec2 referenceResolution{kReferenceWidth, kReferenceHeight};
  int sortOrder = 0;
};

// The root canvases an interface pass draws, in drawing order: active and enabled ones, by sort order.
std::vector<Canvas*> DrawnRootCanvases(const Scene& scene);

}  // namespace engine
