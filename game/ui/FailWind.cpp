#include "game/ui/FailWind.h"

#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameRoot.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void FailWind::OpenWind(bool doShow) {
  WindowBase::OpenWind(doShow);
  PlayUiAudio(PathDefine::LoseMusic);
  if (AudioSvc* audio = audioSvc()) audio->Vrbrate();
}

void FailWind::ClickBtnTryAgain() {
  PlayUIClickAudio();
  SetWindState(false, false);
  if (WindMgr* mgr = windMgr()) mgr->OpenWind<StartWind>(false);
  if (GameRoot::LevelSys && saveSvc()) GameRoot::LevelSys->LoadLevel(saveSvc()->CurrentLevelNum());
}

engine::Action FailWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnTryAgain") return BindClick(this, &FailWind::ClickBtnTryAgain);
  return WindowBase::FindClickOperation(name);
}

}  // namespace game
