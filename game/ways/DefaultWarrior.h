#pragma once
#include <memory>

#include "engine/assets/Reflect.h"
#include "engine/core/Budget.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "game/config/WarriorSettings.h"
#include "game/shell/Interfaces.h"
#include "game/ways/WarriorSkinModel.h"
#include "game/ways/WarriorWalks.h"

namespace game {

class Building;

// One unit sent along a way: walks straight to its target point, fights enemy warriors it touches,
// and reinforces, damages or passes on at the buildings it reaches. Its side is always its home
// house's current owner.
class DefaultWarrior final : public engine::Component,
                       public ITriggerEnterBuilding,
                       public ITriggerEnterWarrior,
                       public IOwner,
                       public IHP,
                       public IAttackPriority {
 public:
  static void Reflect(engine::FieldList<DefaultWarrior>&) {}

  void Init(const WarriorParamsConfig& warriorParamsConfig, const std::shared_ptr<const engine::Material>& material,
            Building& home, const engine::Vec3& target);
  // The warrior's place in the scene's budgets (itself, its objects), given back when it is destroyed.
  void HoldBudget(engine::BudgetShare warrior, engine::BudgetShare objects) {
    warriorShare = std::move(warrior);
    objectShare = std::move(objects);
  }
  void Damage(int atk, const engine::Vec3& point, const engine::Vec3& dir);

  void TriggerEnterBuilding(Building& other) override;
  void TriggerEnterWarrior(DefaultWarrior& other, const engine::Vec3& point, const engine::Vec3& dir) override;
  PlayerController* Owner() const override;
  int HP() const override { return hitPoints; }
  int AttackPriority() const override { return kWarrior; }

  const engine::Vec3& TargetPos() const { return GetWalk().target; }
  Building* Home() const { return building.Get(); }
  int32_t Attack() const { return attack; }
  float Speed() const { return GetWalk().speed; }
  WarriorSkinModel* SkinModel() const { return warriorSkinModel.Get(); }
  engine::Collider* BodyCollider() const { return collider.Get(); }

  // Its walk is stepped by the scene's WarriorWalks from its first frame tick on, while enabled and active.
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class WarriorWalks;
  WarriorWalks::Walk& GetWalk() const { return walks->At(walkIndex); }
  void OnTriggerEnter(engine::Collider& other);
  void ChangeTarget(const engine::Vec3& target);
  void Die(const engine::Vec3& point, const engine::Vec3& dir);
  void Face();
  bool IsHumanSide() const;

  engine::Ref<WarriorSkinModel> warriorSkinModel;
  // Target and speed live in the walk: the system that steps it lives as long as the scene's objects.
  WarriorWalks* walks = nullptr;
  uint32_t walkIndex = 0;
  bool started = false;
  engine::Ref<Building> building;
  int32_t hitPoints = 0;
  int32_t attack = 0;
  int32_t defense = 0;
  float speedUpCoefficient = 0;
  float maxSpeed = 0;
  // Configuration records belong to the level system, which lives for the run.
  const WarriorParamsConfig* warriorParams = nullptr;
  engine::Ref<engine::Collider> collider;
  engine::BudgetShare warriorShare;
  engine::BudgetShare objectShare;
};

}  // namespace game
