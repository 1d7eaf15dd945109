#pragma once
#include "engine/assets/Reflect.h"
#include "engine/core/Budget.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "game/shell/Interfaces.h"

namespace game {

// A tower's shot: homes on its target in the late tick and hurts what it passes through — enemy
// warriors by 100, any building but its own tower by one level, never capturing.
class Bullet : public engine::Component, public ITriggerEnterWarrior, public ITriggerEnterBuilding {
 public:
  // No bullet outlives this, whatever its speed or target: a shot that cannot arrive must not pile up.
  // The slowest bullet a level may ask for crosses the widest shipped firing radius well within it.
  static constexpr float kMaxFlightSeconds = 10.0f;

  static void Reflect(engine::FieldList<Bullet>& f);

  // The bullet's place in the scene's bullet budget, given back when it is destroyed.
  void HoldBudget(engine::BudgetShare share) { budget = std::move(share); }
  void Init(Building& tower, const engine::Vec4& color, float flightSpeed, engine::Transform* target);

  void TriggerEnterWarrior(DefaultWarrior& warrior, const engine::Vec3& point, const engine::Vec3& dir) override;
  void TriggerEnterBuilding(Building& other) override;
  void LateUpdate() override;

  float Speed() const { return speed; }
  const engine::Vec3& TargetPos() const { return targetPos; }
  Building* GetBuilding() const { return building.Get(); }
  engine::MeshRenderer* GetMeshRenderer() const { return meshRenderer.Get(); }
  engine::TrailRenderer* GetTrailRenderer() const { return trailRenderer.Get(); }

 private:
  engine::Ref<engine::MeshRenderer> meshRenderer;
  float speed = 0;
  engine::Ref<engine::Transform> targetTF;
  engine::Vec3 targetPos{0, 0, 0};
  engine::Ref<engine::TrailRenderer> trailRenderer;
  engine::Ref<Building> building;
  float flightSeconds = 0;
  engine::BudgetShare budget;
};

}  // namespace game
