/*
 * Switches a warrior's body between its walking and its falling state, and passes materials and
 * animation flags to the skin. While it walks, AddRigidbody keeps the bodies kinematic and free of
 * gravity, and SetColliderLayer chooses their layer and whether they are triggers. Die turns the
 * same colliders solid and lets physics take over. Unset references in the lists are skipped.
 */
#include "game/ways/WarriorSkinModel.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void WarriorSkinModel::Reflect(engine::FieldList<WarriorSkinModel>& f) {
  // The strings are the field names looked up in the data, so they must stay as they are when a
  // member is renamed.
  f.Add("resourceStartSpawnPoint", &WarriorSkinModel::resourceStartSpawnPoint)
      .Add("resourceAddPos", &WarriorSkinModel::resourceAddPos)
      .Add("artRenderer", &WarriorSkinModel::artRenderer)
      .Add("animator", &WarriorSkinModel::animator)
      .Add("collisionWithGroundCol", &WarriorSkinModel::collisionWithGroundCol)
      .Add("deathParticle", &WarriorSkinModel::deathParticle)
      .Add("disableObjectsOnDeath", &WarriorSkinModel::disableObjectsOnDeath)
      .Add("hasCollisionWithGround", &WarriorSkinModel::hasCollisionWithGround);
}

void WarriorSkinModel::ActivateAnimation(bool canActivate) {
  if (auto* a = animator.Get()) a->SetBool("Animate", canActivate);
}

void WarriorSkinModel::AddRigidbody() {
  for (const auto& ref : collisionWithGroundCol) {
    engine::Collider* collider = ref.Get();
    if (!collider) continue;
    engine::SceneObject& object = collider->GetSceneObject();
    auto* body = object.GetComponent<engine::Rigidbody>();
    // Reuses a body that is already there, so calling this twice adds no second one.
    if (!body) body = object.AddComponent<engine::Rigidbody>();
    // A kinematic body follows its object's transform, so walking is not disturbed by forces.
    body->SetIsKinematic(true);
    body->SetUseGravity(false);
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
  }
}

void WarriorSkinModel::Die(const engine::Vec3& point, const engine::Vec3& dir) {
  if (auto* a = animator.Get()) a->SetTrigger("Death");
  for (const auto& ref : collisionWithGroundCol) {
    engine::Collider* collider = ref.Get();
    if (!collider) continue;
    engine::SceneObject& object = collider->GetSceneObject();
    auto* body = object.GetComponent<engine::Rigidbody>();
    if (body) {
      // Has to come before the push below, since a kinematic body does not react to forces. A
      // collider without a body still turns solid but is not pushed.
      body->SetIsKinematic(false);
      body->SetUseGravity(true);
    }
    collider->SetEnabled(true);
    SetLayerOf(object, "JellyCenter");
    collider->SetIsTrigger(false);
    // The factor is negative, so the force runs against dir: (0, 0, 0.5) gives (0, 0, -50).
    if (body) body->AddForceAtPosition(dir * -100.0f, point);
  }
}

void WarriorSkinModel::SetMaterial(const std::shared_ptr<const engine::Material>& material) {
  for (const auto& ref : artRenderer)
    if (auto* r = ref.Get()) r->SetSharedMaterial(material);
}

void WarriorSkinModel::SetColliderLayer(const std::string& layer, bool isTrigger) {
  for (const auto& ref : collisionWithGroundCol) {
    engine::Collider* collider = ref.Get();
    if (!collider) continue;
    SetLayerOf(collider->GetSceneObject(), layer);
    collider->SetIsTrigger(isTrigger);
  }
}

void WarriorSkinModel::SetLayerOf(engine::SceneObject& object, const std::string& layer) const {
  const auto* physics = GetScene().GetSystem<engine::PhysicsWorld>();
  // A missing physics world and an unknown name both end as an empty optional: the error is logged
  // and the object keeps its layer. Layer index 0 still counts as found.
  const auto index = physics ? physics->Settings().layers.NameToLayer(layer) : std::nullopt;
  if (!index) {
    engine::Log::Error("WarriorSkinModel on \"" + GetSceneObject().Name() + "\": no physics layer \"" + layer + "\"");
    return;
  }
  object.SetLayer(*index);
}

}  // namespace game
