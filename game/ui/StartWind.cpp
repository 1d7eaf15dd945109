#include "game/ui/StartWind.h"

#include "engine/core/Log.h"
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
    SetText(txtLevel, "Level " + std::to_string(save->CurrentLevelNum()));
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

void StartWind::CoinFlyToCounter(const engine::Vec3& startPos, int num, engine::Action cb) {
  engine::Text* counter = txtCoin.Get();
  if (!counter || !IsOpen()) {
    engine::Log::Error(std::string("StartWind.CoinFlyToCounter: ") + (counter ? "the window is closed" : "no txtCoin") +
                       "; no coins fly");
    return;
  }
  const engine::Vec3 endPos = counter->GetTransform().Position();
  // The canvas scale turns canvas units into the screen pixels that widget positions are in.
  const float radius = kCoinScatter * GetTransform().LossyScale().x;
  CoinFX(kRewardCoinTemplate, kRewardCoinSound, engine::Vec3(startPos.x, startPos.y, endPos.z), endPos, num, radius,
         std::move(cb));
}

std::function<void()> StartWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnStart") return BindClick(this, &StartWind::ClickBtnStart);
  if (name == "ClickBtnSetup") return BindClick(this, &StartWind::ClickBtnSetup);
  return WindowBase::FindClickOperation(name);
}

}  // namespace game
