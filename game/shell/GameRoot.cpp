#include "game/shell/GameRoot.h"

namespace game {

void GameRoot::ResetRegistry() {
  SaveSvc = nullptr;
  ResSvc = nullptr;
  AudioSvc = nullptr;
  WindMgr = nullptr;
  StartSys = nullptr;
  LevelSys = nullptr;
  Scene = nullptr;
}

}  // namespace game
