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
  static inline SaveSvc* SaveSvc = nullptr;
  static inline ResSvc* ResSvc = nullptr;
  static inline AudioSvc* AudioSvc = nullptr;
  static inline WindMgr* WindMgr = nullptr;
  static inline StartSys* StartSys = nullptr;
  static inline LevelSys* LevelSys = nullptr;
  // The scene the game runs in; Tools reads the screen and the shared random generator through it.
  static inline engine::Scene* Scene = nullptr;

  // Empties the registry (between tests and between boots of the command-line tool).
  static void ResetRegistry();
};

}  // namespace game
