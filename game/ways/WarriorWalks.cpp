/*
 * Moves the walking warriors of a scene in one loop per frame. Walks and warriors are parallel
 * arrays that share one index, so both must grow, shrink and reorder together.
 */
#include "game/ways/WarriorWalks.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "game/buildings/Building.h"  // for the warrior's inline lookups
#include "game/ways/DefaultWarrior.h"

namespace game {

WarriorWalks& WarriorWalks::Of(engine::Scene& scene) {
  if (auto* walks = scene.GetSystem<WarriorWalks>()) return *walks;
  return scene.AddSystem<WarriorWalks>(scene.GetTime());
}

uint32_t WarriorWalks::Add(engine::Transform& transform, DefaultWarrior& warrior) {
  walks.push_back(Walk{&transform});
  warriors.push_back(&warrior);
  return static_cast<uint32_t>(walks.size() - 1);
}

void WarriorWalks::Remove(uint32_t index) {
  const size_t last = walks.size() - 1;
  if (index != last) {
    // With places 0 to 3, removing 1 copies place 3 into 1 and sets that warrior's walkIndex to 1.
    walks[index] = walks[last];
    warriors[index] = warriors[last];
    warriors[index]->walkIndex = index;
  }
  walks.pop_back();
  warriors.pop_back();
}

void WarriorWalks::OnFrame(engine::FramePhase phase) {
  if (phase != engine::FramePhase::Ticks) return;
  const float dt = time.deltaTime;
  for (Walk& w : walks) {
    if (!w.walking) continue;
    const float step = w.speed * dt;
    if (step == 0.0f) continue;  // a dead warrior stands (it would be set where it is)
    engine::Transform& t = *w.transform;
    const engine::Vec3 position = t.Position();
    const engine::Vec3 d = w.target - position;
    const float sq = glm::dot(d, d);
    if (sq == 0.0f) continue;
    // Prevents overshoot: a step of 1.5 with 1 left gives 1 <= 2.25 and lands on the target. A
    // negative step is kept out, since its square would look like an arrival.
    if (step >= 0.0f && sq <= step * step) {
      t.SetPosition(w.target);
    } else {
      t.SetPosition(position + step * d / std::sqrt(sq));
    }
  }
}

}  // namespace game
