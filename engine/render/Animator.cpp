#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/JsonFields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

void Animator::Reflect(FieldList<Animator>& f) {
  f.Add("target", &Animator::target)
      .Add("walkParameter", &Animator::walkParameter)
      .Add("deathTrigger", &Animator::deathTrigger)
      .Add("walkCycle", &Animator::walkCycle)
      .Add("walkBobHeight", &Animator::walkBobHeight)
      .Add("walkSwingDegrees", &Animator::walkSwingDegrees)
      .Add("deathDuration", &Animator::deathDuration)
      .Add("deathDegrees", &Animator::deathDegrees);
}

// The kind is part of the key: a bool and a trigger of the same name are two separate entries.
Animator::Parameter* Animator::Find(const std::string& name, bool trigger) {
  for (auto& p : parameters)
    if (p.trigger == trigger && p.name == name) return &p;
  return nullptr;
}

const Animator::Parameter* Animator::Find(const std::string& name, bool trigger) const {
  for (const auto& p : parameters)
    if (p.trigger == trigger && p.name == name) return &p;
  return nullptr;
}

// The reference points into the vector, so it holds only until the next parameter is added.
Animator::Parameter& Animator::Get(const std::string& name, bool trigger) {
  if (Parameter* p = Find(name, trigger)) return *p;
  parameters.push_back(Parameter{name, false, trigger});
  return parameters.back();
}

namespace {
constexpr float kTwoPi = 6.28318531f;
}

// The walk's pose at one point of its step depends on nothing else: the warriors of one wave start their
// walk in the same frame and stand at the same point of it, worked out once for them all.
struct Animator::PoseCache {
  struct Entry {
    float cycle = -1, bob = 0, swing = 0, clip = 0;
    float lift = 0;
    Quat roll{1, 0, 0, 0};
  };
  static constexpr size_t kSize = 64;
  Entry entries[kSize];

  const Entry& Walk(float cycle, float bob, float swing, float clip) {
    uint32_t bits;
    std::memcpy(&bits, &clip, sizeof bits);
    Entry& e = entries[(bits * 2654435761u) >> 26];
    if (e.cycle == cycle && e.bob == bob && e.swing == swing && e.clip == clip) return e;
    const float s = std::sin(kTwoPi * clip / cycle);
    e = Entry{cycle, bob, swing, clip, bob * std::fabs(s), EulerToQuat(Vec3(0, 0, swing * s))};
    return e;
  }
};

// The scene's enabled animators, posed together while the scene is drawn, and those whose death trigger
// waits, started drawn or not. Runs in the tween phase, after every tick and before any render pass,
// alike in the window and in a replay of it (the art's pose is part of the scene's state).
class AnimatorList final : public SceneSystem {
 public:
  explicit AnimatorList(Scene& scene) : scene(scene) {}
  void OnFrame(FramePhase phase) override {
    if (phase != FramePhase::Tweens) return;
    for (Animator* animator : dying) animator->StartDeath();
    dying.clear();
    if (scene.IsDrawn())
      for (Animator* animator : animators) animator->ApplyPose(cache);
  }
  void Add(Animator& animator) {
    animator.listSlot = static_cast<int32_t>(animators.size());
    animators.push_back(&animator);
    if (animator.IsTriggerSet(animator.deathTrigger)) WillDie(animator);
  }
  void Remove(Animator& animator) {
    dying.erase(std::remove(dying.begin(), dying.end(), &animator), dying.end());
    const auto slot = static_cast<size_t>(animator.listSlot);
    if (animator.listSlot < 0 || slot >= animators.size() || animators[slot] != &animator) return;
    animators[slot] = animators.back();
    animators[slot]->listSlot = static_cast<int32_t>(slot);
    animators.pop_back();
    animator.listSlot = -1;
  }
  void WillDie(Animator& animator) {
    if (!animator.dead && std::find(dying.begin(), dying.end(), &animator) == dying.end()) dying.push_back(&animator);
  }

 private:
  Scene& scene;
  std::vector<Animator*> animators;
  std::vector<Animator*> dying;
  Animator::PoseCache cache;
};

void Animator::OnEnable() {
  Scene& scene = GetScene();
  auto* list = scene.GetSystem<AnimatorList>();
  if (!list) list = &scene.AddSystem<AnimatorList>(scene);
  list->Add(*this);
}

void Animator::OnDisable() {
  if (auto* list = GetScene().GetSystem<AnimatorList>()) list->Remove(*this);
}

double Animator::Now() const { return GetScene().GetTime().time; }

void Animator::StartDeath() {
  Parameter* trigger = Find(deathTrigger, true);
  if (dead || !trigger || !trigger->value) return;
  trigger->value = false;
  dead = true;
  // As if the clip had run through this whole frame, as a tick would have advanced it.
  deathSince = Now() - GetScene().GetTime().deltaTime;
}

void Animator::SetBool(const std::string& name, bool value) {
  Get(name, false).value = value;
  if (name != walkParameter) return;
  if (value && !walkSet) walkSince = Now();
  walkSet = value;
}

bool Animator::GetBool(const std::string& name) const {
  const Parameter* p = Find(name, false);
  return p && p->value;
}

void Animator::SetTrigger(const std::string& name) {
  Get(name, true).value = true;
  if (name != deathTrigger || !IsActiveAndEnabled()) return;
  if (auto* list = GetScene().GetSystem<AnimatorList>()) list->WillDie(*this);
}

void Animator::ResetTrigger(const std::string& name) {
  if (Parameter* p = Find(name, true)) p->value = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  const Parameter* p = Find(name, true);
  return p && p->value;
}

float Animator::ClipTime() const {
  if (IsDead()) {
    const double since = Now() - deathSince;
    return static_cast<float>(std::min(since, static_cast<double>(std::max(deathDuration, 0.0f))));
  }
  if (!walkSet) return 0;
  // The walk repeats every cycle; kept within one step, so sin stays on its fast path.
  const float cycle = walkCycle > 0 ? walkCycle : 1.0f;
  const auto t = static_cast<float>(std::fmod(Now() - walkSince, static_cast<double>(cycle)));
  return t >= 0 && t < cycle ? t : 0.0f;  // a remainder just below the cycle rounds up to it in float
}

void Animator::Awake() {
  if (Transform* t = target.Get()) {
    restPosition = t->LocalPosition();
    restRotation = t->LocalRotation();
  }
}

void Animator::Pose(const Vec3& offset, const Quat& rotation) {
  Transform* t = target.Get();
  if (!t) return;
  t->SetLocalPosition(restPosition + offset);
  t->SetLocalRotation(restRotation * rotation);
  posed = true;
}

void Animator::ApplyPose(PoseCache& cache) {
  if (dead) {
    if (deathHeld) return;
    const float k = deathDuration > 0 ? std::min(ClipTime() / deathDuration, 1.0f) : 1.0f;
    Pose(Vec3(0), EulerToQuat(Vec3(deathDegrees * k, 0, 0)));
    deathHeld = k >= 1.0f;
  } else if (walkSet) {
    const float cycle = walkCycle > 0 ? walkCycle : 1.0f;
    const auto& pose = cache.Walk(cycle, walkBobHeight, walkSwingDegrees, ClipTime());
    Pose(Vec3(0, pose.lift, 0), pose.roll);
  } else if (posed) {
    Pose(Vec3(0), Quat(1, 0, 0, 0));
    posed = false;
  }
}

}  // namespace engine
