#pragma once
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {

class Camera;

// The scene's enabled cameras, kept as they are enabled and disabled, so that asking for the main one
// does not walk the whole scene (every building label asks as it moves). Installed with the runtime;
// in a scene without it, Camera::Main searches the scene.
class CameraDirectory : public SceneSystem {
 public:
  std::vector<Camera*> enabled;
};

// A perspective camera looking along its object's +z (left-handed, y up). Screen points are pixels
// of the scene's Platform screen with the origin at the bottom-left corner.
class Camera final : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Marks the main camera; Main() answers the first active and enabled one in scene order.
  bool isMain = false;

  static Camera* Main(const Scene& scene);

  // Screen size in pixels (the platform's; 1 × 1 without a platform).
  Vec2 ScreenSize() const;
  float Aspect() const;
  // Ray from the near plane through a screen point, direction normalised.
  Ray ScreenPointToRay(const Vec2& screen) const;
  // x, y in pixels; z is the distance in front of the camera along its forward axis.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  // Inverse of WorldToScreenPoint: screen x, y and a depth z in front of the camera.
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Left-handed view and projection (clip z in -1..1), for the renderer.
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  static void Reflect(FieldList<Camera>& f);

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
