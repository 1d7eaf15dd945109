/*
 * Runs the rules of one warrior: taking its stats from the configuration, meeting enemy warriors
 * and buildings, and dying. It does not step its own movement: Awake takes a place in the scene's
 * WarriorWalks, and target, speed and the walking flag are written into that place through
 * GetWalk. Awake therefore has to run before Init, and OnDestroy gives the place back. A contact
 * comes in through the TriggerEvent relay on the body and is handed to the other object's
 * receiver; when that is another warrior, it answers with Damage.
 */
#include "game/ways/DefaultWarrior.h"

#include "game/shell/GameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/buildings/Building.h"
#include "game/players/PlayerController.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/FeedbackFX.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/Tools.h"
#include "game/shell/TriggerEvent.h"
#include "game/ways/WarriorSkinModel.h"

namespace game {

void DefaultWarrior::Init(const WarriorParamsConfig& warriorParamsConfig,
                          const std::shared_ptr<const engine::Material>& material, Building& home,
                          const engine::Vec3& target) {
  warriorParams = &warriorParamsConfig;
  warriorSkinModel = GetSceneObject().GetComponent<WarriorSkinModel>();
  WarriorSkinModel* model = warriorSkinModel.Get();
  // A missing skin model is logged but does not stop the set-up: stats, target and home are still
  // filled in, and only the steps that need the model are left out.
  if (!model) engine::Log::Error("DefaultWarrior on \"" + GetSceneObject().Name() + "\": no WarriorSkinModel beside it");
  if (model) {
    model->SetMaterial(material);
    model->SetColliderLayer("Warrior", true);
    model->AddRigidbody();
  }
  hitPoints = warriorParamsConfig.HitPoints();
  attack = warriorParamsConfig.Attack();
  defense = warriorParamsConfig.Defense();
  GetWalk().speed = warriorParamsConfig.Speed();
  GetWalk().target = target;
  speedUpCoefficient = warriorParamsConfig.SpeedUpCoefficient();
  maxSpeed = warriorParamsConfig.MaxSpeed();
  // Comes after the target is stored, because Face reads it back from the walk.
  Face();
  if (model) model->ActivateAnimation(true);
  building = &home;
  // Warriors of one side pass through each other: physics need not pair them at all.
  if (model)
    for (const auto& body : model->CollisionWithGroundCol())
      if (engine::Collider* c = body.Get()) c->SetReportGroup(home.SideGroup());
  auto* relay = GetSceneObject().GetComponentInChildren<TriggerEvent>(true);
  if (!relay) {
    // The warrior already has its stats and target here, but nothing is subscribed that would pass
    // contacts to OnTriggerEnter.
    engine::Log::Error("DefaultWarrior on \"" + GetSceneObject().Name() + "\": no TriggerEvent on its body");
    return;
  }
  collider = relay->GetSceneObject().GetComponent<engine::Collider>();
  relay->TriggerEnterHandler.Subscribe(this, &DefaultWarrior::OnTriggerEnter);
}

PlayerController* DefaultWarrior::Owner() const {
  const Building* home = building.Get();
  return home ? home->Owner() : nullptr;
}

bool DefaultWarrior::IsHumanSide() const {
  const PlayerController* owner = Owner();
  return owner && owner->PlayerType() == PlayerType::Player;
}

void DefaultWarrior::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& otherObject = other.GetSceneObject();
  auto* receiver = otherObject.GetComponentInParent<ITriggerEnterWarrior>(true);
  if (!receiver) return;
  const engine::Vec3 from = otherObject.GetTransform().Position();
  const engine::Collider* own = collider.Get();
  // With own bounds from x 0 to 1 and the other object at x 3, the point is x 1 and the direction
  // passed on is -2, so it points from the other object towards this warrior.
  const engine::Vec3 point = own ? own->ClosestPointOnBounds(from) : GetTransform().Position();
  receiver->TriggerEnterWarrior(*this, point, point - from);
}

// The one hurt is other, whose trigger fired; it loses this warrior's attack from its hit points.
void DefaultWarrior::TriggerEnterWarrior(DefaultWarrior& other, const engine::Vec3& point, const engine::Vec3& dir) {
  // Two warriors without an owner compare equal as well and do not fight.
  if (other.Owner() == Owner()) return;
  other.Damage(attack, point, dir);
}

void DefaultWarrior::TriggerEnterBuilding(Building& other) {
  Building* home = building.Get();
  if (&other == home) return;
  // Already on its way out this frame (arrived elsewhere in an earlier step): one arrival per warrior.
  if (GetSceneObject().IsDestroyRequested()) return;
  // Taken before the building is damaged, so the event, the comparison and the damage all name the
  // same attacker.
  PlayerController* owner = Owner();
  GameEvents::Report(GetScene(), {.name = "warrior_arrived", .from = building.Get(), .to = &other, .owner = owner});
  if (other.Owner() != owner) {
    if (IsHumanSide()) {
      GameContext::Of(*this)->AudioSvc->PlayAudioByAuSource(other.GetTransform(), PathDefine::PlayerWarriorDamageHouseMusic,
                                              "PlayerWarriorDamageHouse", 0);
    }
    // Where it strikes: the rim of the building's hit volume on the side it came from (the building's
    // own points may lie behind it as the camera sees it).
    FeedbackFX::Play(GetScene(), FeedbackFX::kHitSparks, other.GetTransform().Parent(), GetTransform().Position());
    // Requested before the damage, so whatever the damage sets off already finds this warrior
    // marked as used up.
    GetScene().Destroy(&GetSceneObject());
    other.Damage(attack, owner);
  } else if (!other.IsMax()) {
    GetScene().Destroy(&GetSceneObject());
    other.AddLevel();
  } else {
    // A full building of its own side passes the warrior on. It is first set exactly on its old
    // target, so the new leg starts there, and only then is the target replaced. With no way to
    // follow, the warrior is removed.
    engine::Vec3 next;
    if (other.GetRandomWayTarget(next)) {
      GetTransform().SetPosition(GetWalk().target);
      ChangeTarget(next);
    } else {
      GetScene().Destroy(&GetSceneObject());
    }
  }
}

// Hit points may end below zero: 5 points hit by 3 leave 2, and another 3 give -1 and death.
void DefaultWarrior::Damage(int atk, const engine::Vec3& point, const engine::Vec3& dir) {
  hitPoints -= atk;
  if (hitPoints <= 0) Die(point, dir);
}

void DefaultWarrior::Die(const engine::Vec3& /*point*/, const engine::Vec3& dir) {
  if (IsHumanSide() && warriorParams) {
    if (auto clip = warriorParams->RandomDamageAudio(GetScene().GetRandom()))
      GameContext::Of(*this)->AudioSvc->PlayAudioByAuSource(GetTransform(), std::move(clip), "PlayerWarriorDamage", 0);
  }
  // A zero speed gives a zero step, which WarriorWalks skips, so the walk no longer moves the
  // warrior during the two seconds until its object is destroyed.
  GetWalk().speed = 0;
  GameEvents::Report(GetScene(), {.name = "warrior_died", .from = building.Get(), .owner = Owner()});
  if (auto* model = warriorSkinModel.Get()) model->Die(GetTransform().Position(), dir);
  Tools::WaitSecondsDoFunc(this, 2.0f, [this] { GetScene().Destroy(&GetSceneObject()); });
}

void DefaultWarrior::ChangeTarget(const engine::Vec3& target) {
  GetWalk().target = target;
  Face();
}

void DefaultWarrior::Face() {
  engine::Transform& t = GetTransform();
  const engine::Vec3 target = GetWalk().target;
  const engine::Vec3 d = target - t.Position();
  // On the target itself the difference is zero and gives no direction to look in, so the current
  // facing is kept.
  if (glm::dot(d, d) > 0.0f) t.LookAt(target);
}

void DefaultWarrior::Awake() {
  walks = &WarriorWalks::Of(GetScene());
  walkIndex = walks->Add(GetTransform(), *this);
}

void DefaultWarrior::Start() {
  started = true;
  GetWalk().walking = true;
}

void DefaultWarrior::OnEnable() {
  // Before Start has run, enabling alone does not set the warrior walking; afterwards each
  // enabling resumes the walk that OnDisable halted.
  if (started) GetWalk().walking = true;
}

void DefaultWarrior::OnDisable() { GetWalk().walking = false; }

void DefaultWarrior::OnDestroy() { walks->Remove(walkIndex); }

}  // namespace game
