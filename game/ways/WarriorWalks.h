#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace engine {
class Transform;
}

namespace game {

class DefaultWarrior;

// The walk of every warrior of a scene, side by side in one array and stepped in one loop in the
// frame's ticks phase, instead of one component tick per warrior: each walks straight to its target
// at its speed. The warrior's rules (fights, arrivals, death) stay on its component, which holds its
// place here from set-up to destruction.
class WarriorWalks final : public engine::SceneSystem {
 public:
  explicit WarriorWalks(const engine::Time& time) : time(time) {}
  // The scene's, made on first use.
  static WarriorWalks& Of(engine::Scene& scene);

  struct Walk {
    engine::Transform* transform;
    engine::Vec3 target{0};
    float speed = 0;
    bool walking = false;  // started, enabled and active
  };
  // A place for the warrior, not walking yet; it keeps the index until it is told another.
  uint32_t Add(engine::Transform& transform, DefaultWarrior& warrior);
  // The last place moves into the freed one, and its warrior is told.
  void Remove(uint32_t index);
  Walk& At(uint32_t index) { return walks[index]; }
  const Walk& At(uint32_t index) const { return walks[index]; }
  size_t Count() const { return walks.size(); }

  void OnFrame(engine::FramePhase phase) override;

 private:
  const engine::Time& time;
  std::vector<Walk> walks;
  std::vector<DefaultWarrior*> warriors;  // beside walks, out of the loop's way
};

}  // namespace game
