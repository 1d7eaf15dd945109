/*
 * Adds a sound and a vibration to the opening of the lost-level window, and on try again closes
 * it, opens the start window and loads the level number the save holds.
 */
#include "game/ui/FailWind.h"

#include "engine/assets/JsonFields.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void FailWind::OpenWind(bool doShow) {
  WindowBase::OpenWind(doShow);
  PlayUiAudio(PathDefine::LoseMusic);
  audioSvc()->Vrbrate();
}

void FailWind::ClickBtnTryAgain() {
  PlayUIClickAudio();
  SetWindState(false, false);
  windMgr()->OpenWind<StartWind>(false);
  GameContext::Of(*this)->LevelSys->LoadLevel(saveSvc()->CurrentLevelNum());
}

// Names not matched here go on to the base window, so its own click operations still resolve.
engine::Action FailWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnTryAgain") return BindClick(this, &FailWind::ClickBtnTryAgain);
  return WindowBase::FindClickOperation(name);
}

void FailWind::Reflect(engine::FieldList<FailWind>& f) { f.Inherit<WindowBase>(); }

}  // namespace game
