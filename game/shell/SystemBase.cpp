#include "game/shell/SystemBase.h"

#include "game/shell/GameRoot.h"

namespace game {

ResSvc* SystemBase::resSvc() const { return GameRoot::Of(*this).ResSvc; }
AudioSvc* SystemBase::audioSvc() const { return GameRoot::Of(*this).AudioSvc; }
SaveSvc* SystemBase::saveSvc() const { return GameRoot::Of(*this).SaveSvc; }
WindMgr* SystemBase::windMgr() const { return GameRoot::Of(*this).WindMgr; }

}  // namespace game
