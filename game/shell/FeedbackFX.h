#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Scene;
class SceneObject;
class Transform;
}  // namespace engine

namespace game {

// Short-lived pictures that tell the player what just happened: a burst in the new owner's colour
// where a building was taken, sparks where a warrior struck a building, a mark where a way was
// refused. Each is a template placed under the level root that removes itself (TimedEffect). A
// missing template is reported once (the resource service caches the miss) and the game plays on
// without that picture.
class FeedbackFX {
 public:
  static constexpr const char* kCaptureBurst = "ResTemplates/level/Game/CaptureBurst";
  static constexpr const char* kHitSparks = "ResTemplates/level/Game/HitSparks";
  static constexpr const char* kRefusedMark = "ResTemplates/level/Game/RefusedMark";

  // Places the effect at a world position under parent and starts its particles; with a tint, its
  // particles and meshes take the tint's red, green and blue (keeping their own alpha). Null when the
  // template cannot be had.
  static engine::SceneObject* Play(engine::Scene& scene, const char* path, engine::Transform* parent,
                                   const engine::Vec3& position, const engine::Color* tint = nullptr);
  // A ground point beside a building's point on the main camera's side, where a mark is not hidden
  // behind the building.
  static engine::Vec3 InFrontOf(engine::Scene& scene, const engine::Vec3& point);
  static constexpr float kFrontDistance = 1.1f;
  // The player's press or release refused: the mark in front of a point, under parent, and the
  // refusal's sound.
  static void Refuse(const engine::Component& by, engine::Transform* parent, const engine::Vec3& point);
};

// On an effect's root: removes the effect after its lifetime, and grows it to a scale meanwhile (a
// ring that spreads), so no effect outlives what it tells.
class TimedEffect : public engine::Component {
 public:
  static void Reflect(engine::FieldList<TimedEffect>& f);
  // Longest lifetime and growth a template may ask for.
  static constexpr float kMaxSeconds = 10;

  float seconds = 1;
  engine::Vec3 growTo{0, 0, 0};  // zero: no growth
  float growSeconds = 0;

  void Start() override;
};

}  // namespace game
