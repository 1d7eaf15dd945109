#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a won level: the next button pays the coins and moves on.
class WinWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<WinWind>& f);

  // The base opening, then the victory sound and the default vibration.
  void OpenWind(bool doShow) override;
  // Close, add 50 coins, open the start window, load the (already advanced) current level.
  void ClickBtnNext();

  engine::Action FindClickOperation(std::string_view name) override;

  // The whole reward of a won level; it is not shown on this window.
  static constexpr int kCoinReward = 50;
};

}  // namespace game
