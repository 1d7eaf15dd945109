#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a won level: the next button pays the coins and moves on.
class WinWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<WinWind>& f) { f.Inherit<WindowBase>(); }

  // The base opening, then the victory sound and the default vibration.
  void OpenWind(bool doShow) override;
  // Close, add 50 coins, open the start window, load the (already advanced) current level.
  void ClickBtnNext();

  std::function<void()> FindClickOperation(std::string_view name) override;

  static constexpr int kCoinReward = 50;
  static constexpr int kRewardCoinCount = 10;
  // The reward's coins fly from the middle of this window to the start window's coin count. The
  // flight runs on the start window, so call it once the start window is open (this one may close).
  void FlyRewardCoins(int num = kRewardCoinCount, engine::Action cb = nullptr);
};

}  // namespace game
