#include "game/ui/StartWind.h"

#include "game/ui/SetupWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void StartWind::ClickBtnSetup() {
  PlayUIClickAudio();
  if (WindMgr* mgr = windMgr()) mgr->OpenWind<SetupWind>(false);
}

std::function<void()> StartWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnSetup") return BindClick(this, &StartWind::ClickBtnSetup);
  return WindowBase::FindClickOperation(name);
}

}  // namespace game
