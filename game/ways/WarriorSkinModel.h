#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace game {

// The visual and physical parts of one warrior skin: the renderers that take the owner's colour, the
// animator, and the body colliders that are moving triggers while alive and falling bodies once dead.
class WarriorSkinModel : public engine::Component {
 public:
  static void Reflect(engine::FieldList<WarriorSkinModel>& f);

  // Sets the animator's bool "Animate"; nothing without an animator.
  void ActivateAnimation(bool canActivate);
  // A kinematic, gravity-free, continuous-speculative rigid body on every body collider (reused if present).
  void AddRigidbody();
  // Death physics: the bodies become solid, fall under gravity on "JellyCenter" and are pushed by dir x -100 at point.
  void Die(const engine::Vec3& point, const engine::Vec3& dir);
  void SetMaterial(const std::shared_ptr<const engine::Material>& material);
  void SetColliderLayer(const std::string& layer, bool isTrigger);

  const std::vector<engine::Ref<engine::MeshRenderer>>& ArtRenderer() const { return artRenderer; }
  const std::vector<engine::Ref<engine::Collider>>& CollisionWithGroundCol() const { return collisionWithGroundCol; }
  engine::Animator* GetAnimator() const { return animator.Get(); }

  // Kept on the template without behaviour.
  engine::Ref<engine::Transform> resourceStartSpawnPoint;
  engine::Vec3 resourceAddPos{0, 0, 0};

 protected:
  std::vector<engine::Ref<engine::MeshRenderer>> artRenderer;
  engine::Ref<engine::Animator> animator;

 private:
  void SetLayerOf(engine::SceneObject& object, const std::string& layer) const;

  std::vector<engine::Ref<engine::Collider>> collisionWithGroundCol;
  engine::Ref<engine::ParticleSystem> deathParticle;
  std::vector<engine::Ref<engine::SceneObject>> disableObjectsOnDeath;
  bool hasCollisionWithGround = false;
};

}  // namespace game
