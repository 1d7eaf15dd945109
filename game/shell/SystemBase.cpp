/*
 * Finds the three services through the game context on each call, so a system keeps no pointer of
 * its own to them.
 */
#include "game/shell/SystemBase.h"

#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"
#include "game/shell/SaveSvc.h"

namespace game {

ResSvc* SystemBase::resSvc() const { return GameContext::Of(*this)->ResSvc.Get(); }
AudioSvc* SystemBase::audioSvc() const { return GameContext::Of(*this)->AudioSvc.Get(); }
SaveSvc* SystemBase::saveSvc() const { return GameContext::Of(*this)->SaveSvc.Get(); }

}  // namespace game
