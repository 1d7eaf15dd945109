/*
 * Celebrates a won level and, on the next button, pays the reward and returns to the start window
 * with the current level loaded.
 */
#include "game/ui/WinWind.h"

#include "engine/assets/JsonFields.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void WinWind::OpenWind(bool doShow) {
  WindowBase::OpenWind(doShow);
  PlayUiAudio(PathDefine::WinMusic);
  audioSvc()->Vrbrate();
}

void WinWind::ClickBtnNext() {
  // Once closed the window has paid: a second press must not pay the same win again.
  if (!IsOpen()) return;
  PlayUIClickAudio();
  SetWindState(false, false);
  SaveSvc* save = saveSvc();
  // The sum stops at the integer limit instead of wrapping; 120 coins become 170. It is stored
  // before the start window opens, because that window reads the coin count as it opens.
  save->SetCoin(engine::SaturatingAdd(save->Coin(), kCoinReward));
  windMgr()->OpenWind<StartWind>(false);
  GameContext::Of(*this)->LevelSys->LoadLevel(save->CurrentLevelNum());
}

engine::Action WinWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnNext") return BindClick(this, &WinWind::ClickBtnNext);
  return WindowBase::FindClickOperation(name);
}

void WinWind::Reflect(engine::FieldList<WinWind>& f) { f.Inherit<WindowBase>(); }

}  // namespace game
