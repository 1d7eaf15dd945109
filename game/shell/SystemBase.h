#pragma once
#include "engine/core/Component.h"

namespace game {

class ResSvc;
class AudioSvc;
class SaveSvc;

// Base of the game systems on the root scene object.
class SystemBase : public engine::Component {
 public:
  // One-time set-up during start-up; the base does nothing.
  virtual void InitSys() {}

 protected:
  // Registry entries, read on every access.
  ::game::ResSvc* resSvc() const;
  ::game::AudioSvc* audioSvc() const;
  ::game::SaveSvc* saveSvc() const;
};

}  // namespace game
