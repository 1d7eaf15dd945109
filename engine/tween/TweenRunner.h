#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class Transform;
class RectTransform;
class ScrollRect;

// Easing curves: fraction of time in, fraction of the way out.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
// The library's default: fast start, gentle arrival.
constexpr Ease kDefaultEase = Ease::OutQuad;
float Evaluate(Ease ease, float t);

struct TweenOptions {
  Ease ease = kDefaultEase;
  // Runs once when the tween reaches its end value; never after a stop or after its target is destroyed.
  std::function<void()> onComplete = nullptr;
};

using TweenId = uint64_t;

// Runs tweens once per frame in the tweens phase (after the late frame ticks) by the frame time. A tween
// starts from the value its target has when the tween is created; one created during the tweens phase
// (say by a completion callback) takes its first step in the next frame. A zero or negative duration
// reaches the end value at the first step. A tween whose target has been destroyed ends silently.
class TweenRunner : public SceneSystem {
 public:
  explicit TweenRunner(Scene& scene) : scene(scene) {}

  // World or local position, and local scale, of a transform.
  TweenId Move(Transform& target, const Vec3& to, float duration, TweenOptions options = {});
  TweenId LocalMove(Transform& target, const Vec3& to, float duration, TweenOptions options = {});
  TweenId Scale(Transform& target, const Vec3& to, float duration, TweenOptions options = {});
  // A widget's sizeDelta.
  TweenId SizeDelta(RectTransform& target, const Vec2& to, float duration, TweenOptions options = {});
  // A scroll view's horizontal normalised position.
  TweenId HorizontalNormalizedPosition(ScrollRect& target, float to, float duration, TweenOptions options = {});
  // Any float, read once now and written every step while target lives.
  TweenId Float(Object& target, std::function<float()> get, std::function<void(float)> set, float to, float duration,
                TweenOptions options = {});

  // Stops every tween of the target where it stands: no jump to the end value, no completion callback.
  // A transform and the RectTransform of the same object count as one target. Returns how many stopped.
  int StopAll(const Object& target);
  // Stops one tween the same way; false when it is not running.
  bool Stop(TweenId id);
  bool IsRunning(TweenId id) const;
  // Tweens running on the target (with the same transform/RectTransform rule as StopAll).
  int CountOf(const Object& target) const;
  size_t RunningCount() const;

  void OnFrame(FramePhase phase) override;
  // Advances every running tween by dt seconds (what the tweens phase does with the frame time).
  void Step(float dt);

 private:
  struct Tween {
    TweenId id = 0;
    Ref<Object> target;
    Ref<Object> alias;  // the other half of a transform/RectTransform pair
    float duration = 0;
    float elapsed = 0;
    Ease ease = kDefaultEase;
    std::function<void(float)> apply;  // eased fraction 0..1
    std::function<void()> onComplete = nullptr;
    bool stopped = false;
  };
  TweenId Add(Object& target, float duration, TweenOptions options, std::function<void(float)> apply);
  static bool Matches(const Tween& t, const Object& target);

  Scene& scene;
  std::vector<Tween> running;
  std::vector<Tween> added;  // created while stepping; join after the step
  bool stepping = false;
  TweenId nextId = 1;
};

}  // namespace engine
