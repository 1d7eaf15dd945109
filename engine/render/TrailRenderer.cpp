/*
 * Records where a moving object has been and turns that into a ribbon. LateUpdate drops expired
 * points and adds new ones; BuildGeometry only reads them, so it can run for any view. Points stay
 * in order of birth, which both rely on.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/RendererList.h"

namespace engine {

double TrailRenderer::Now() const { return GetScene().GetTime().time; }

float TrailRenderer::AgeOf(const Point& point) const { return static_cast<float>(Now() - point.birth); }

void TrailRenderer::OnEnable() {
  // A re-enabled trail starts where the object is, not where it was when it went away.
  points.clear();
  RendererList::Of(GetScene()).AddRibbon(*this);
}

void TrailRenderer::OnDisable() { if (auto* list = RendererList::Find(GetScene())) list->RemoveRibbon(*this); }

void TrailRenderer::LateUpdate() {
  // Ageing goes on while emitting is off, so a stopped trail still runs out.
  const double now = Now();
  while (!points.empty() && now - points.front().birth > time) points.pop_front();
  if (!emitting) return;
  const Vec3 p = GetTransform().Position();
  if (points.empty() || glm::distance(points.back().position, p) >= minVertexDistance) points.push_back({p, now});
}

void TrailRenderer::BuildGeometry(const Vec3& viewPosition, Ribbon& out) const {
  // A time of zero would divide by zero below.
  if (points.empty() || !(time > 0)) return;
  std::vector<RibbonPoint>& strip = out.points;
  strip.clear();
  const double now = Now();
  auto add = [&](const Vec3& p, double birth) {
    // With time 0.5, an age of 0.25 gives k = 0.5 and, from width 0.2 to 0, a width of 0.1.
    const float k = glm::clamp(static_cast<float>((now - birth) / time), 0.0f, 1.0f);
    strip.push_back({p, glm::mix(startWidth, endWidth, k), glm::mix(startColor, endColor, k), k});
  };
  // Newest first, so the strip runs from the object backwards.
  if (emitting) add(GetTransform().Position(), now);
  for (auto it = points.rbegin(); it != points.rend(); ++it) add(it->position, it->birth);
  BuildRibbon(&viewPosition, out);
}

}  // namespace engine
