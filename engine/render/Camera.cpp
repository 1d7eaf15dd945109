/*
 * Converts between screen pixels, world space and clip space for a perspective camera, and finds
 * the scene's main camera. The conversions share one model: pixels become -1..1 coordinates, which
 * the tangent of half the vertical field of view and the aspect ratio scale into camera space at
 * depth 1. OnEnable and OnDisable keep the directory that Main looks in first.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/assets/JsonFields.h"
#include "engine/core/Platform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void Camera::Reflect(FieldList<Camera>& f) {
  f.Add("fieldOfView", &Camera::fieldOfView)
      .Add("nearClipPlane", &Camera::nearClipPlane)
      .Add("farClipPlane", &Camera::farClipPlane)
      .Add("isMain", &Camera::isMain);
}

Camera* Camera::Main(const Scene& scene) {
  if (const auto* directory = scene.GetSystem<CameraDirectory>()) {
    Camera* only = nullptr;
    int mains = 0;
    for (Camera* camera : directory->enabled)
      if (camera->isMain && camera->IsActiveAndEnabled()) {
        only = camera;
        ++mains;
      }
    // With several main cameras the first in scene order wins: that takes the search below.
    if (mains == 1) return only;
  }
  // Also reached when the directory lists no active main camera.
  for (Camera* camera : scene.FindComponents<Camera>())
    if (camera->isMain && camera->IsActiveAndEnabled()) return camera;
  return nullptr;
}

void Camera::OnEnable() {
  if (auto* directory = GetScene().GetSystem<CameraDirectory>()) directory->enabled.push_back(this);
}

// The directory holds plain pointers, so a camera has to leave it here before it goes away.
void Camera::OnDisable() {
  if (auto* directory = GetScene().GetSystem<CameraDirectory>())
    std::erase(directory->enabled, this);
}

Vec2 Camera::ScreenSize() const {
  const Platform* platform = GetScene().GetPlatform();
  // The 1 × 1 fallback keeps the divisions by the screen size defined.
  if (!platform || platform->ScreenWidth() <= 0 || platform->ScreenHeight() <= 0) return {1, 1};
  return {static_cast<float>(platform->ScreenWidth()), static_cast<float>(platform->ScreenHeight())};
}

float Camera::Aspect() const {
  const Vec2 size = ScreenSize();
  return size.x / size.y;
}

namespace {
float TanHalfFov(float degrees) { return std::tan(glm::radians(degrees) * 0.5f); }
}  // namespace

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  const Vec2 size = ScreenSize();
  const float t = TanHalfFov(fieldOfView);
  const Vec2 ndc = screen / size * 2.0f - 1.0f;
  // On a 540 × 960 screen at 60 degrees, t is about 0.577 and the aspect 0.5625, so the top-right
  // corner gives about (0.325, 0.577, 1).
  const Vec3 local(ndc.x * t * Aspect(), ndc.y * t, 1.0f);
  const Transform& tf = GetTransform();
  const Quat rotation = tf.Rotation();
  // Since local.z is 1, scaling by nearClipPlane puts the origin exactly on the near plane.
  return {tf.Position() + rotation * (local * nearClipPlane), glm::normalize(rotation * local)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Transform& tf = GetTransform();
  const Vec3 local = glm::inverse(tf.Rotation()) * (world - tf.Position());
  const Vec2 size = ScreenSize();
  const float t = TanHalfFov(fieldOfView);
  if (std::abs(local.z) < 1e-6f) return {size * 0.5f, 0};  // on the camera plane: no projection
  // Behind the camera local.z is negative, which mirrors x and y; callers must check the sign of
  // the returned z before using them.
  const Vec2 ndc(local.x / (local.z * t * Aspect()), local.y / (local.z * t));
  return {(ndc + 1.0f) * 0.5f * size, local.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec2 size = ScreenSize();
  const float t = TanHalfFov(fieldOfView);
  const Vec2 ndc = Vec2(screen) / size * 2.0f - 1.0f;
  // The offsets at depth 1 grow in proportion to the depth, so they are multiplied by screen.z.
  const Vec3 local(ndc.x * t * Aspect() * screen.z, ndc.y * t * screen.z, screen.z);
  const Transform& tf = GetTransform();
  return tf.Position() + tf.Rotation() * local;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& tf = GetTransform();
  // Built from position and rotation only, so the object's scale does not affect the view.
  return glm::inverse(glm::translate(Mat4(1.0f), tf.Position()) * glm::mat4_cast(tf.Rotation()));
}

Mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine
