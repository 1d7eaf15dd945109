#include "game/ui/StartWind.h"

#include "engine/core/SceneObject.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameRoot.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/SetupWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void StartWind::UpdateWind() {
  if (SaveSvc* save = saveSvc()) {
    SetText(txtLevel, LevelCaption(save->CurrentLevelNum()));
    SetText(txtCoin, save->Coin());
  }
}

void StartWind::ClickBtnStart() {
  PlayUIClickAudio();
  SetWindState(false, false);
  if (LevelSys* levels = GameRoot::LevelSys)
    if (Level* level = levels->Level.Get()) level->StartPlay();
}

void StartWind::ClickBtnSetup() {
  PlayUIClickAudio();
  if (WindMgr* mgr = windMgr()) mgr->OpenWind<SetupWind>(false);
}

engine::Action StartWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnStart") return BindClick(this, &StartWind::ClickBtnStart);
  if (name == "ClickBtnSetup") return BindClick(this, &StartWind::ClickBtnSetup);
  return WindowBase::FindClickOperation(name);
}

}  // namespace game
