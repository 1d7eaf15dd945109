#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a won level.
class WinWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<WinWind>& f) { f.Inherit<WindowBase>(); }

  static constexpr int kRewardCoinCount = 10;
  // The reward's coins fly from the middle of this window to the start window's coin count. The
  // flight runs on the start window, so call it once the start window is open (this one may close).
  void FlyRewardCoins(int num = kRewardCoinCount, engine::Action cb = nullptr);
};

}  // namespace game
