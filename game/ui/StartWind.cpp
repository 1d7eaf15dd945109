/*
 * Shows the current level and the coins from the save service, and leads on to the match or to the
 * settings. UpdateWind runs at every opening through WindowBase::OpenWind, and WindMgr calls it
 * again when the saved level changes while the window is open.
 */
#include "game/ui/StartWind.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/SceneObject.h"
#include "game/level/Level.h"
#include "game/level/LevelSys.h"
#include "game/shell/GameContext.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/SetupWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void StartWind::UpdateWind() {
  SaveSvc* save = saveSvc();
  SetText(txtLevel, LevelCaption(save->CurrentLevelNum()));
  SetText(txtCoin, save->Coin());
}

void StartWind::ClickBtnStart() {
  PlayUIClickAudio();
  SetWindState(false, false);
  // The window is already closed when play starts. With no level present the press only closes it.
  if (Level* level = GameContext::Of(*this)->LevelSys->Level.Get()) level->StartPlay();
}

void StartWind::ClickBtnSetup() {
  PlayUIClickAudio();
  windMgr()->OpenWind<SetupWind>(false);
}

engine::Action StartWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnStart") return BindClick(this, &StartWind::ClickBtnStart);
  if (name == "ClickBtnSetup") return BindClick(this, &StartWind::ClickBtnSetup);
  return WindowBase::FindClickOperation(name);
}

void StartWind::Reflect(engine::FieldList<StartWind>& f) { f.Inherit<WindowBase>().Add("txtLevel", &StartWind::txtLevel).Add("txtCoin", &StartWind::txtCoin); }

}  // namespace game
