/*
 * Flies a shot at its target and deals damage to what it touches on the way. Init stores the
 * firing building, colours, speed and target, and LateUpdate then steers by the target's current
 * position until the bullet arrives or its flight time runs out. The trigger callbacks compare
 * what was hit with the stored building, so its own side's warriors and the building itself are
 * spared.
 */
#include "game/buildings/Bullet.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/ways/DefaultWarrior.h"

namespace game {

void Bullet::Init(Building& tower, const engine::Vec4& color, float flightSpeed, engine::Transform* target) {
  building = &tower;
  engine::Transform& root = GetTransform();
  meshRenderer = root.ChildCount() > 0 ? root.GetChild(0)->GetSceneObject().GetComponent<engine::MeshRenderer>() : nullptr;
  trailRenderer = GetSceneObject().GetComponent<engine::TrailRenderer>();
  if (auto* r = meshRenderer.Get()) {
    engine::Material& m = r->GetMaterial();
    const engine::Color own = m.GetMainColor();
    // Only red, green and blue come from the given colour; the material keeps its own alpha.
    m.SetMainColor(engine::Color(color.x, color.y, color.z, own.w));
  } else {
    engine::Log::Error("Bullet \"" + GetSceneObject().Name() + "\": its first child has no MeshRenderer");
  }
  if (auto* trail = trailRenderer.Get()) {
    trail->startColor = engine::Color(color.x, color.y, color.z, 1.0f);
  } else {
    engine::Log::Error("Bullet \"" + GetSceneObject().Name() + "\": no TrailRenderer on its root");
  }
  speed = flightSpeed;
  targetTF = target;
}

void Bullet::LateUpdate() {
  flightSeconds += GetScene().GetTime().deltaTime;
  if (flightSeconds > kMaxFlightSeconds) {
    GetScene().Destroy(&GetSceneObject());
    return;
  }
  // Once the target is gone, targetPos keeps its last value and the bullet finishes its flight
  // there.
  if (engine::Transform* target = targetTF.Get()) targetPos = target->Position();
  engine::Transform& t = GetTransform();
  const engine::Vec3 position = t.Position();
  const engine::Vec3 d = targetPos - position;
  const float sq = glm::dot(d, d);
  const float step = GetScene().GetTime().deltaTime * speed;
  engine::Vec3 next = position;
  // Landing exactly on the target when the step covers the remaining distance prevents
  // overshooting, and the zero test keeps the division below from dividing by zero. With speed 20
  // and a 0.02 s frame the step is 0.4, so a target 0.3 away (0.09 <= 0.16) is reached now.
  if (sq == 0.0f || (step >= 0.0f && sq <= step * step)) {
    next = targetPos;
  } else {
    next = position + step * d / std::sqrt(sq);
  }
  if (next != position) t.SetPosition(next);
  const engine::Vec3 left = targetPos - next;
  if (glm::dot(left, left) < 9.99999944e-11f) GetScene().Destroy(&GetSceneObject());
}

void Bullet::TriggerEnterWarrior(DefaultWarrior& warrior, const engine::Vec3& point, const engine::Vec3& dir) {
  const Building* tower = building.Get();
  if (warrior.Owner() != (tower ? tower->Owner() : nullptr)) warrior.Damage(100, point, dir);
}

void Bullet::TriggerEnterBuilding(Building& other) {
  if (&other != building.Get()) other.Damage(1, nullptr);
}

void Bullet::Reflect(engine::FieldList<Bullet>& f) { f.Add("speed", &Bullet::speed); }

}  // namespace game
