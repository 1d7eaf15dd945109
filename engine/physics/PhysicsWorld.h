#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsReceivers.h"

class btCollisionObject;
class btRigidBody;
class btPersistentManifold;

namespace engine {

struct RayWalker;

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
};

// The scene's physics: a Bullet world holding every active collider, stepped in fixed steps of
// Time::fixedDeltaTime during FramePhase::Physics, as many as the accumulated frame time needs.
// Trigger and collision reports of a step are collected after Bullet has finished the step and then
// handed to the receivers, so no game code runs while Bullet works. Colliders that are disabled,
// deactivated or destroyed leave at once; the other side of each of their pairs gets its exit then.
class PhysicsWorld final : public SceneSystem {
 public:
  PhysicsWorld(Scene& scene, PhysicsSettings settings);
  ~PhysicsWorld() override;

  void OnFrame(FramePhase phase) override;
  // One fixed step of dt seconds with its reports (the frame calls it; tests may too).
  void Step(float dt);

  const PhysicsSettings& Settings() const { return settings; }
  LayerMask Mask(std::initializer_list<std::string_view> names) const { return LayerMask::FromNames(settings.layers, names); }
  Vec3 Gravity() const { return gravity; }
  void SetGravity(const Vec3& value);
  // Longest frame time that is turned into steps; the rest is dropped (keeps slow frames bounded).
  float maximumDeltaTime = 1.0f / 3.0f;

  // Queries see colliders as of the last step, or of their entry into the world if newer; call
  // SyncTransforms first to see transforms moved since. They hit trigger volumes too. Many rays
  // after a change build a grid of the colliders for the rays that follow, hence not const.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
               float maxDistance = std::numeric_limits<float>::infinity(), LayerMask mask = LayerMask::All());
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = std::numeric_limits<float>::infinity(),
               LayerMask mask = LayerMask::All()) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask);
  }
  // Every hit along the ray, nearest first; out is cleared first.
  void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                  std::vector<RaycastHit>& out);
  std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                     float maxDistance = std::numeric_limits<float>::infinity(),
                                     LayerMask mask = LayerMask::All()) {
    std::vector<RaycastHit> out;
    RaycastAll(origin, direction, maxDistance, mask, out);
    return out;
  }
  // Brings every collider whose transform moved up to date now.
  void SyncTransforms();

  size_t ColliderCount() const;
  size_t TouchingTriggerPairs() const { return triggerPairs.size(); }
  bool Stepping() const { return stepping; }

 private:
  friend class Collider;
  friend class Rigidbody;
  struct Impl;
  struct Slot;
  struct Pair {
    uint64_t key;
    const btPersistentManifold* manifold;
    bool operator<(const Pair& o) const { return key < o.key; }
  };
  enum class Report : uint8_t { Enter, Stay, Exit };
  struct Event {
    uint32_t a, b;
    uint32_t genA, genB;
    uint32_t occA, occB;
    Report report;
    bool trigger;
    const btPersistentManifold* manifold;
  };

  void Add(Collider& collider);
  void Remove(Collider& collider);
  void MarkDirty(Collider& collider);
  void ReportGroupChanged(Collider& collider);
  // Takes up report-group ids changed since the last step (before the step moves anything).
  void ApplyReportGroups();
  void Hold(uint32_t a, uint32_t b, bool reported);
  void ReleaseHeld(uint32_t index);
  // Held pairs that stopped touching are let go; touching ones held unreported leave pairs.
  void ResolveHeld(std::vector<Pair>& pairs);
  void RigidbodyChanged(SceneObject& object);
  btRigidBody* BodyOf(const Rigidbody& rb) const;
  bool SlotInWorld(int32_t index) const;

  bool Build(uint32_t index);  // (re)creates the Bullet object of a slot; false after bad input
  void Unbuild(uint32_t index);
  void SyncSlot(uint32_t index);
  void UpdateBox(Slot& s);  // a resting or kinematic slot's broadphase box from its pose
  void TurnPose(Slot& s, const Quat& rotation);  // takes up a new rotation of the pose
  void EndPairsOf(uint32_t index, bool deliver);
  void Deliver(const Event& e);
  void RefreshReceivers(Collider& self);
  void DeliverTrigger(Collider& self, Collider& other, Report report);
  void DeliverCollision(Collider& self, Collider& other, Report report, const btPersistentManifold* manifold,
                        bool selfIsBody0, const Vec3& relativeVelocity);
  static void Diff(const std::vector<Pair>& prev, const std::vector<Pair>& cur, bool trigger, std::vector<Event>& out,
                   const SlotMap<Slot>& slots);

  Scene& scene;
  PhysicsSettings settings;
  Vec3 gravity{0, -9.81f, 0};
  std::unique_ptr<Impl> impl;
  // A slot's generation is its occupant: it moves only when the collider leaves.
  SlotMap<Slot> slots;
  std::vector<Pair> triggerPairs, collisionPairs;      // touching now, sorted by key
  std::vector<Pair> nextTriggerPairs, nextCollisionPairs;
  std::vector<Event> events;
  std::vector<Event> unorderedEvents;  // Step's scratch: the events before they are put in report order
  std::vector<uint32_t> groupChanges;  // ApplyReportGroups scratch
  Collision scratch;
  // Walks the ray over the grid of collider boxes when it is due, or else the broadphase tree.
  void CastRay(RayWalker& walker, const Vec3& origin, const Vec3& end);
  size_t dynamicCount = 0;  // slots in the world with a dynamic body
  float accumulator = 0;
  bool stepping = false;
};

// Adds a physics world to the scene with the given layers and matrix.
PhysicsWorld& AddPhysics(Scene& scene, PhysicsSettings settings = {});

}  // namespace engine
