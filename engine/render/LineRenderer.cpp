/*
 * Holds an editable list of points and turns it into ribbon geometry on request. Enabling puts the
 * component on its scene's ribbon list and disabling takes it off; the render queue walks that
 * list and calls BuildGeometry. Edits to positions only change the stored points, so they show the
 * next time geometry is built.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RendererList.h"

namespace engine {

void LineRenderer::OnEnable() { RendererList::Of(GetScene()).AddRibbon(*this); }
void LineRenderer::OnDisable() { if (auto* list = RendererList::Find(GetScene())) list->RemoveRibbon(*this); }

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) {
    Log::Error("LineRenderer on \"" + GetSceneObject().Name() + "\": position count " + std::to_string(count) +
               " is negative; ignored");
    return;
  }
  // New points repeat the last one, so growing {A, B} to 4 gives A, B, B, B: zero-length segments,
  // not a jump to the origin.
  positions.resize(static_cast<size_t>(count), positions.empty() ? Vec3(0) : positions.back());
}

void LineRenderer::SetPosition(int index, const Vec3& position) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer on \"" + GetSceneObject().Name() + "\": position index " + std::to_string(index) +
               " outside 0.." + std::to_string(PositionCount() - 1) + "; ignored");
    return;
  }
  positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer on \"" + GetSceneObject().Name() + "\": position index " + std::to_string(index) +
               " outside 0.." + std::to_string(PositionCount() - 1));
    return Vec3(0);
  }
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::BuildGeometry(Ribbon& out) const {
  // Written as a negation so that a NaN width is turned away too; a zero width would divide by
  // zero below.
  if (positions.size() < 2 || !(width > 0)) return;
  std::vector<RibbonPoint>& points = out.points;
  points.clear();
  float u = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const Vec3 p = useWorldSpace ? positions[i] : GetTransform().TransformPoint(positions[i]);
    // Measured between transformed points, so the object's scale changes the tiling: at width 0.5,
    // a segment 2 units long in the world adds 4 to u.
    if (i > 0) u += glm::distance(points.back().position, p) / width;
    points.push_back({p, width, color, u});
  }
  BuildRibbon(nullptr, out);
}

}  // namespace engine
