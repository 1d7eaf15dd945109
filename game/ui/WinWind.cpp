#include "game/ui/WinWind.h"

#include "engine/core/Log.h"
#include "game/ui/StartWind.h"
#include "game/ui/WindMgr.h"

namespace game {

void WinWind::FlyRewardCoins(int num, engine::Action cb) {
  WindMgr* mgr = windMgr();
  StartWind* start = mgr ? mgr->GetWind<StartWind>() : nullptr;
  if (!start) {
    engine::Log::Error("WinWind.FlyRewardCoins: no StartWind registered; no coins fly");
    return;
  }
  start->CoinFlyToCounter(GetTransform().Position(), num, std::move(cb));
}

}  // namespace game
