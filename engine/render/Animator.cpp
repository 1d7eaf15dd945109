#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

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

Animator::Parameter& Animator::Get(const std::string& name, bool trigger) {
  if (Parameter* p = Find(name, trigger)) return *p;
  parameters.push_back(Parameter{name, false, trigger});
  return parameters.back();
}

void Animator::SetBool(const std::string& name, bool value) {
  Get(name, false).value = value;
  if (name == walkParameter) walkSet = value;
}

bool Animator::GetBool(const std::string& name) const {
  const Parameter* p = Find(name, false);
  return p && p->value;
}

void Animator::SetTrigger(const std::string& name) { Get(name, true).value = true; }

void Animator::ResetTrigger(const std::string& name) {
  if (Parameter* p = Find(name, true)) p->value = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
  const Parameter* p = Find(name, true);
  return p && p->value;
}

void Animator::Awake() {
  if (Transform* t = target.Get()) {
    restPosition = t->LocalPosition();
    restRotation = t->LocalRotation();
  }
}

void Animator::Pose(const Vec3& offset, const Vec3& degrees) {
  Transform* t = target.Get();
  if (!t) return;
  t->SetLocalPosition(restPosition + offset);
  t->SetLocalRotation(restRotation * EulerToQuat(degrees));
  posed = true;
}

void Animator::Update() {
  Advance(GetScene().GetTime().deltaTime);
  if (GetScene().IsDrawn()) ApplyPose();
}

void Animator::Advance(float dt) {
  if (!dead) {
    Parameter* death = parameters.empty() ? nullptr : Find(deathTrigger, true);
    if (death && death->value) {
      death->value = false;
      dead = true;
      clipTime = 0;
    }
  }
  if (dead) {
    clipTime = std::min(clipTime + dt, std::max(deathDuration, 0.0f));
  } else if (walkSet) {
    // Kept within one step: the pose repeats every cycle, and sin stays on its fast path.
    const float cycle = walkCycle > 0 ? walkCycle : 1.0f;
    // Within one more step the subtraction is exact (Sterbenz), so it is fmod's value without the call.
    const float t = clipTime + dt;
    clipTime = t >= 0 && t < cycle ? t : t >= cycle && t < 2 * cycle ? t - cycle : std::fmod(t, cycle);
  } else {
    clipTime = 0;
  }
}

void Animator::ApplyPose() {
  if (dead) {
    const float k = deathDuration > 0 ? std::min(clipTime / deathDuration, 1.0f) : 1.0f;
    if (deathHeld) return;
    Pose(Vec3(0), Vec3(deathDegrees * k, 0, 0));
    deathHeld = k >= 1.0f;
  } else if (walkSet) {
    const float cycle = walkCycle > 0 ? walkCycle : 1.0f;
    const float phase = 6.28318531f * clipTime / cycle;
    Pose(Vec3(0, walkBobHeight * std::fabs(std::sin(phase)), 0), Vec3(0, 0, walkSwingDegrees * std::sin(phase)));
  } else if (posed) {
    Pose(Vec3(0), Vec3(0));
    posed = false;
  }
}

}  // namespace engine
