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
// A canvas that turns with the screen lays its reference's long side along the screen's long side: on a
// landscape screen the reference is 1920 x 1080, so a phone turned sideways keeps its widgets' size
// (a 1080-unit band of height) instead of shrinking them to fit 1920 units into its short side.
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
  // The factor with the reference never turned (the smaller of width ÷ 1080 and height ÷ 1920): what
  // follows the 3D field, which a landscape screen shrinks with its height, keeps it.
  float UnturnedScaleFactor() const;
  bool TurnsWithScreen() const { return turnsWithScreen; }
  void SetTurnsWithScreen(bool value) { turnsWithScreen = value; }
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
  bool turnsWithScreen = false;
};

// Holds its object at the scale its canvas would have unturned, whatever the canvas's rule: widgets that
// follow the 3D field (labels over buildings) then shrink with the field on a landscape screen while the
// windows' buttons keep their size. Its canvas applies it when it lays its widgets out.
class UnturnedScale : public Component {
 public:
  static void Reflect(FieldList<UnturnedScale>&) {}
  void ApplyFor(const Canvas& canvas) const;
};

// The root canvases an interface pass draws, in drawing order: active and enabled ones, by sort order.
std::vector<Canvas*> DrawnRootCanvases(const Scene& scene);

}  // namespace engine
