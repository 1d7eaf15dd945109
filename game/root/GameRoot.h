#pragma once
#include "engine/core/Component.h"
#include "game/shell/GameContext.h"

namespace game {

// Brings the game up and fills the registry: the game context of the scene it runs in. The game reads
// an entry as GameRoot::Of(component).SaveSvc (or Of(scene) where no component is at hand).
class GameRoot : public engine::Component {
 public:
  // The context installed in the scene. Every game scene has one (GameApp installs it); reading it
  // from a scene without one is a programmer error.
  static GameContext& Of(const engine::Component& component) { return Of(component.GetScene()); }
  static GameContext& Of(const engine::Scene& scene);

  // The start-up sequence: frame rate, InitServices on this object, then the start system enters the
  // game. When a service is missing the scene's objects are deactivated instead: nothing runs.
  void Start() override;

  // Each service and system of root published in its scene's registry and initialised in turn (save,
  // resources, audio, windows, start, level). root must carry all six: a missing one is a programmer
  // error, and then nothing is published and false comes back. Rigs that build their own level call
  // it alone.
  static bool InitServices(engine::SceneObject& root);
};

}  // namespace game
