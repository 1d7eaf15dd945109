#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// Drives a target transform with two procedural clips: a walk (a bob and a side swing) while the bool
// parameter walkParameter is true, and a death (tipping over once) when the trigger deathTrigger fires.
// The target's authored local pose is the rest pose the clips start from. An animator has no frame
// tick: its clips run on the scene's clock from when they began, the scene's animators are posed
// together late in each frame, only while the scene is drawn (nothing reads the art's pose otherwise),
// and a death trigger is consumed late in the frame it was set in (or the next, when set between frames).
class Animator final : public Component {
 public:
  Ref<Transform> target;
  std::string walkParameter = "Animate";
  std::string deathTrigger = "Death";
  float walkCycle = 0.5f;       // seconds per step
  float walkBobHeight = 0.08f;  // world units up at mid step
  float walkSwingDegrees = 8;   // roll either way
  float deathDuration = 0.4f;   // seconds to tip over
  float deathDegrees = 90;      // pitch at the end of the death

  // Unknown names are created on first use; a bool reads false until set.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  // Stays set until a clip consumes it, late in the frame.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  bool IsDead() const { return dead; }
  // Seconds into the current clip: into the current step of the walk (below walkCycle), or since
  // death (held at deathDuration).
  float ClipTime() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(FieldList<Animator>& f);

 private:
  struct Parameter {
    std::string name;
    bool value = false;
    bool trigger = false;
  };
  Parameter* Find(const std::string& name, bool trigger);
  const Parameter* Find(const std::string& name, bool trigger) const;
  Parameter& Get(const std::string& name, bool trigger);
  double Now() const;
  // The death trigger is consumed: the death starts in this frame.
  void StartDeath();
  friend class AnimatorList;
  struct PoseCache;
  void ApplyPose(PoseCache& cache);
  void Pose(const Vec3& offset, const Quat& rotation);

  std::vector<Parameter> parameters;
  bool walkSet = false;  // cached walkParameter
  double walkSince = 0;  // scene time the walk began
  bool dead = false;
  double deathSince = 0;  // scene time the death began
  bool posed = false;      // the target is away from its rest pose
  bool deathHeld = false;  // the last pose of the death is on the target
  int32_t listSlot = -1;   // place in the scene's animator list while enabled
  Vec3 restPosition{0, 0, 0};
  Quat restRotation{1, 0, 0, 0};
};

}  // namespace engine
