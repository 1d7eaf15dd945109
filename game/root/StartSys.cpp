#include "game/root/StartSys.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"
#include "game/shell/SaveSvc.h"
#include "game/shell/Tools.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void StartSys::InitSys() {
  engine::Camera* camera = engine::Camera::Main(GetScene());
  if (!camera) {
    engine::Log::Error("StartSys: the start scene has no main camera; the view is not fitted to the screen");
    return;
  }
  // Upright screens as tall as the authored one or taller widen the view with their height; a wider
  // screen keeps the authored view, since narrowing it would cut the level's far buildings off the top
  // and bottom while the width already shows more than the level needs.
  camera->fieldOfView *= std::max(1.0f, Tools::WidthHeightDPI(GetScene()));
}

void StartSys::EnterGame() {
  GameContext::Of(*this)->WindMgr->OpenWind<StartWind>(false);
  GameContext::Of(*this)->LevelSys->LoadLevel(saveSvc()->CurrentLevelNum());
}

}  // namespace game
