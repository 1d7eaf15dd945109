#pragma once
// Where the progress bars stand on the screen, laid out as they are drawn.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace progresstest {

struct Span {
  float left = 0, right = 0;
};

// The track and its four bars in screen pixels, after the canvas has laid them out for drawing.
inline std::vector<Span> BarSpans(const engine::RectTransform& track, Span& trackSpan) {
  for (engine::Canvas* c = track.GetSceneObject().GetComponentInParent<engine::Canvas>(true); c;) {
    if (c->IsRoot()) {
      c->Layout();
      break;
    }
    const engine::Transform* up = c->GetTransform().Parent();
    c = up ? up->GetSceneObject().GetComponentInParent<engine::Canvas>(true) : nullptr;
  }
  engine::Vec3 corners[4];
  track.GetWorldCorners(corners);
  trackSpan = {corners[0].x, corners[2].x};
  std::vector<Span> bars;
  for (size_t i = 0; i < 4 && i < track.GetTransform().ChildCount(); ++i) {
    track.GetTransform().GetChild(i)->GetSceneObject().GetComponent<engine::RectTransform>()->GetWorldCorners(corners);
    bars.push_back({corners[0].x, corners[2].x});
  }
  return bars;
}

// Each bar starts where the one before it ends, the first at the track's left edge; with shares adding
// up to 1 the last ends at its right edge. Widths are checked against the shares.
inline void ExpectEndToEnd(const engine::RectTransform& track, const std::vector<float>& shares, float tolerance = 0.01f) {
  Span t;
  const std::vector<Span> bars = BarSpans(track, t);
  ASSERT_EQ(bars.size(), shares.size());
  float left = t.left;
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_NEAR(bars[i].left, left, tolerance) << "bar " << i << " starts where the one before it ends";
    EXPECT_NEAR(bars[i].right - bars[i].left, (t.right - t.left) * shares[i], tolerance) << "bar " << i;
    left = bars[i].right;
  }
  float sum = 0;
  for (float s : shares) sum += s;
  if (sum > 0.999f) {
    EXPECT_NEAR(left, t.right, tolerance) << "the last bar ends at the end of the track";
  }
}

}  // namespace progresstest
