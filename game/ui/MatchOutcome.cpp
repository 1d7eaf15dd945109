#include "game/ui/MatchOutcome.h"

#include "game/shell/GameContext.h"
#include "game/ui/FailWind.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"

namespace game {

std::string MatchOutcome(const GameContext& game) {
  if (!game.WindMgr) return "none";  // before the first frame has started the game up
  if (auto* w = game.WindMgr->GetWind<WinWind>(); w && w->IsOpen()) return "win";
  if (auto* f = game.WindMgr->GetWind<FailWind>(); f && f->IsOpen()) return "fail";
  return "none";
}

}  // namespace game
