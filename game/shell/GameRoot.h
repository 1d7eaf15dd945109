#pragma once
#include "engine/core/Component.h"

namespace engine {
class Scene;
}

namespace game {

class SaveSvc;
class ResSvc;
class AudioSvc;
class WindMgr;
class StartSys;
class LevelSys;

// Brings the game up and holds the global registry: the one piece of global state the game has.
// Entries are non-owning; the components live on the root scene object for the whole run.
class GameRoot : public engine::Component {
 public:
  static inline ::game::SaveSvc* SaveSvc = nullptr;
  static inline ::game::ResSvc* ResSvc = nullptr;
  static inline ::game::AudioSvc* AudioSvc = nullptr;
  static inline ::game::WindMgr* WindMgr = nullptr;
  static inline ::game::StartSys* StartSys = nullptr;
  static inline ::game::LevelSys* LevelSys = nullptr;
  // The scene the game runs in; Tools reads the screen and the shared random generator through it.
  static inline ::engine::Scene* Scene = nullptr;

  // Empties the registry (between tests and between boots of the command-line tool).
  static void ResetRegistry();

  // The start-up sequence: frame rate, then each service and system published and initialised in
  // turn (save, resources, audio, windows, start, level), then the start system enters the game.
  void Start() override;
};

}  // namespace game
