#pragma once
#include <string>

#include "engine/core/Multicast.h"
#include "engine/core/Scene.h"

namespace game {

class Building;
class PlayerController;

// What happened in a match, for tools that watch it (the command-line tool's trace and summary).
// The game reports to it only when a tool or the coach has installed it in the scene.
struct GameEvent {
  std::string name;  // "way_laid", "warrior_spawned", "building_captured", ...
  const Building* from = nullptr;
  const Building* to = nullptr;
  const Building* building = nullptr;
  const PlayerController* owner = nullptr;     // the side that acted
  const PlayerController* previous = nullptr;  // the side that lost something (captures)
};

class GameEvents : public engine::SceneSystem {
 public:
  // The tools' handlers, each told every event.
  engine::Multicast<const GameEvent&> reported;

  // The scene's GameEvents, installed when there is none yet, so the tools and the coach share one.
  static GameEvents& Installed(engine::Scene& scene) {
    if (auto* events = scene.GetSystem<GameEvents>()) return *events;
    return scene.AddSystem<GameEvents>();
  }

  // Reports to the scene's GameEvents, if one is installed.
  static void Report(engine::Scene& scene, const GameEvent& event) {
    if (auto* events = scene.GetSystem<GameEvents>()) events->reported.Invoke(event);
  }
};

}  // namespace game
