#pragma once
#include "engine/core/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

// Brings the game up and fills the registry (the GameContext of the scene it runs in) with the services
// and systems of its object; empties it again when that object goes.
class GameRoot : public engine::Component {
 public:
  // The start-up sequence: frame rate, InitServices on this object, then the start system enters the
  // game. When a service is missing the scene's objects are deactivated instead: nothing runs.
  void Start() override;
  // The entries name this object's components: they go with it.
  void OnDestroy() override;

  // Each service and system of root published in its scene's registry and initialised in turn (save,
  // resources, audio, windows, start, level). root must carry all six: a missing one is a programmer
  // error, and then nothing is published and false comes back. Rigs that build their own level call
  // it alone.
  static bool InitServices(engine::SceneObject& root);
  // Publishes every service and system of root at once, for rigs that build a root of their own and
  // run no start-up; an absent one stays empty.
  static void Publish(engine::SceneObject& root);
};

}  // namespace game
