/*
 * Animates properties of scene objects over time. The creating methods read the start value at
 * once, wrap the write in a lambda and hand it to Add, which stores a Tween; Step then advances
 * the stored tweens and calls their lambdas with an eased fraction. Stopping sets a flag that Step
 * acts on later, so callbacks may stop or create tweens. While a step runs, new tweens wait in a
 * second list, which the stops and queries search too.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace engine {

// Every curve maps 0 to 0 and 1 to 1. InOutQuad joins two parabolas at 0.5: t = 0.25 gives 0.125,
// and t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
  }
  return t;
}

namespace {
Object* AliasOf(Object& target) {
  if (auto* t = dynamic_cast<Transform*>(&target)) return t->GetSceneObject().GetComponent<RectTransform>();
  if (auto* r = dynamic_cast<RectTransform*>(&target)) return &r->GetTransform();
  return nullptr;
}
}  // namespace

// Ids count up from 1, so 0 is not handed out. During a step the tween goes to `added`, because
// growing `running` could move the Tween that Step holds by reference.
TweenId TweenRunner::Add(Object& target, float duration, TweenOptions options, std::function<void(float)> apply) {
  Tween t;
  t.id = nextId++;
  t.target = Ref<Object>(&target);
  t.alias = Ref<Object>(AliasOf(target));
  t.duration = duration;
  t.ease = options.ease;
  t.apply = std::move(apply);
  t.onComplete = std::move(options.onComplete);
  (stepping ? added : running).push_back(std::move(t));
  return nextId - 1;
}

TweenId TweenRunner::Move(Transform& target, const Vec3& to, float duration, TweenOptions options) {
  const Vec3 from = target.Position();
  // The lambda keeps this raw pointer; Step tests the target's Ref before it calls the lambda, so
  // a destroyed transform is not written.
  Transform* t = &target;
  return Add(target, duration, std::move(options), [t, from, to](float k) { t->SetPosition(glm::mix(from, to, k)); });
}

TweenId TweenRunner::LocalMove(Transform& target, const Vec3& to, float duration, TweenOptions options) {
  const Vec3 from = target.LocalPosition();
  Transform* t = &target;
  return Add(target, duration, std::move(options), [t, from, to](float k) { t->SetLocalPosition(glm::mix(from, to, k)); });
}

TweenId TweenRunner::Scale(Transform& target, const Vec3& to, float duration, TweenOptions options) {
  const Vec3 from = target.LocalScale();
  Transform* t = &target;
  return Add(target, duration, std::move(options), [t, from, to](float k) { t->SetLocalScale(glm::mix(from, to, k)); });
}

TweenId TweenRunner::SizeDelta(RectTransform& target, const Vec2& to, float duration, TweenOptions options) {
  const Vec2 from = target.SizeDelta();
  RectTransform* r = &target;
  return Add(target, duration, std::move(options), [r, from, to](float k) { r->SetSizeDelta(glm::mix(from, to, k)); });
}

TweenId TweenRunner::HorizontalNormalizedPosition(ScrollRect& target, float to, float duration, TweenOptions options) {
  ScrollRect* s = &target;
  return Float(
      target, [s] { return s->HorizontalNormalizedPosition(); }, [s](float v) { s->SetHorizontalNormalizedPosition(v); }, to,
      duration, std::move(options));
}

TweenId TweenRunner::Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to,
                           float duration, TweenOptions options) {
  // Without a getter the start is 0; without a setter the tween still runs its time and calls
  // onComplete. From 10 to 20, k = 0.25 writes 12.5.
  const float from = get ? get() : 0.0f;
  return Add(target, duration, std::move(options), [set = std::move(set), from, to](float k) {
    if (set) set(from + (to - from) * k);
  });
}

bool TweenRunner::Matches(const Tween& t, const Object& target) {
  if (t.stopped) return false;
  const Object* a = t.target.Get();
  const Object* b = t.alias.Get();
  return a == &target || (b && b == &target);
}

int TweenRunner::StopAll(const Object& target) {
  int n = 0;
  for (auto* list : {&running, &added})
    for (Tween& t : *list)
      if (Matches(t, target)) {
        // Just a flag: erasing here would shift the list under Step when a callback calls this.
        t.stopped = true;
        ++n;
      }
  return n;
}

bool TweenRunner::Stop(TweenId id) {
  for (auto* list : {&running, &added})
    for (Tween& t : *list)
      if (t.id == id && !t.stopped) {
        t.stopped = true;
        return true;
      }
  return false;
}

// Turns false as soon as the target is destroyed, even before the next Step drops the tween.
bool TweenRunner::IsRunning(TweenId id) const {
  for (const auto* list : {&running, &added})
    for (const Tween& t : *list)
      if (t.id == id) return !t.stopped && t.target;
  return false;
}

int TweenRunner::CountOf(const Object& target) const {
  int n = 0;
  for (const auto* list : {&running, &added})
    for (const Tween& t : *list) n += Matches(t, target) ? 1 : 0;
  return n;
}

size_t TweenRunner::RunningCount() const {
  size_t n = 0;
  for (const auto* list : {&running, &added})
    for (const Tween& t : *list) n += (!t.stopped && t.target) ? 1 : 0;
  return n;
}

void TweenRunner::OnFrame(FramePhase phase) {
  if (phase == FramePhase::Tweens) Step(scene.GetTime().deltaTime);
}

void TweenRunner::Step(float dt) {
  stepping = true;
  // Index loop: callbacks may stop tweens (flags) or add new ones (to `added`), never resize `running`.
  for (size_t i = 0; i < running.size(); ++i) {
    Tween& t = running[i];
    if (t.stopped) continue;
    if (!t.target) {
      t.stopped = true;  // target destroyed: end silently
      continue;
    }
    t.elapsed += dt;
    // Testing the duration first keeps a zero out of the division below. With duration 0.5 and
    // elapsed 0.6 the fraction is exactly 1, so a long frame does not overshoot the end value.
    const bool done = t.duration <= 0 || t.elapsed >= t.duration;
    t.apply(Evaluate(t.ease, done ? 1.0f : t.elapsed / t.duration));
    if (done) {
      // Set before the callback, so that inside it this tween no longer counts as running or
      // matches StopAll.
      t.stopped = true;
      if (t.onComplete) {
        auto cb = std::move(t.onComplete);
        cb();  // may touch `running[i]` no more: t stays valid because running is not resized
      }
    }
  }
  stepping = false;
  running.erase(std::remove_if(running.begin(), running.end(), [](const Tween& t) { return t.stopped; }), running.end());
  // Joins after the erase with elapsed still 0; a tween stopped while it waited is discarded by
  // the clear.
  for (Tween& t : added)
    if (!t.stopped) running.push_back(std::move(t));
  added.clear();
}

}  // namespace engine
