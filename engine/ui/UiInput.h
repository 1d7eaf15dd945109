#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Graphic;

// The event system: each frame, in the input phase, lays out every canvas, finds the topmost widget under
// the platform's primary pointer and sends it press, release, click and drag events.
//
// Draw order is canvas sort order, then the order the canvases were set up; within a canvas, parents before children and
// siblings in order, so the last graphic in that order is on top. Only active, enabled graphics with
// raycastTarget are hit. Each event goes to the nearest object from the hit graphic upwards that handles
// it; a graphic without a handler above it still blocks what lies beneath. A click is a release over the
// object that took the press; a drag starts once the pointer has moved kDragThreshold pixels from the
// press, and if the drag goes to another object than the press, the press is cancelled (no click).
class UiInput : public SceneSystem {
 public:
  static constexpr float kDragThreshold = 10;

  // Takes in the canvases already in the scene; later ones join when they are set up.
  explicit UiInput(Scene& scene);
  void AddCanvas(Canvas& canvas);

  void OnFrame(FramePhase phase) override;

  // Whether the pointer was over a raycast-target widget at this frame's input phase.
  bool IsPointerOverUi() const { return overUi; }
  // The topmost raycast-target graphic at a screen point, laying out first; null when none.
  Graphic* Raycast(const Vec2& screenPoint);
  // Lays out every canvas (also run by the input phase; the renderer runs it before drawing).
  void LayoutAll();

 private:
  std::vector<Canvas*> SortedCanvases() const;
  void RefreshCanvasList();
  Graphic* RaycastLaidOut(const Vec2& screenPoint) const;

  Scene& scene;
  std::vector<Ref<Canvas>> canvases;  // in the order they were set up
  bool overUi = false;
  Ref<SceneObject> pressTarget;
  Ref<SceneObject> dragTarget;
  bool dragging = false;
  PointerEventData data;
};

}  // namespace engine
