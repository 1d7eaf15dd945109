#pragma once
#include <string>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

// Drives a target transform with two procedural clips: a walk (a bob and a side swing) while the bool
// parameter walkParameter is true, and a death (tipping over once) when the trigger deathTrigger fires.
// The target's authored local pose is the rest pose the clips start from. The clips advance every
// frame, but the target is posed only while the scene is drawn: nothing reads the art's pose otherwise.
class Animator : public Component {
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
  // Stays set until a clip consumes it on the next tick.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;

  bool IsDead() const { return dead; }
  // Seconds into the current clip: into the current step of the walk (below walkCycle), or since
  // death (held at deathDuration).
  float ClipTime() const { return clipTime; }

  void Awake() override;
  void Update() override;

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
  void Advance(float dt);
  void ApplyPose();
  void Pose(const Vec3& offset, const Vec3& degrees);

  std::vector<Parameter> parameters;
  bool walkSet = false;  // cached walkParameter, the one read every frame
  bool dead = false;
  bool posed = false;      // the target is away from its rest pose
  bool deathHeld = false;  // the last pose of the death is on the target
  float clipTime = 0;
  Vec3 restPosition{0, 0, 0};
  Quat restRotation{1, 0, 0, 0};
};

}  // namespace engine
