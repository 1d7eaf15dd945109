#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen after a lost level: try again returns to the start window with the same level.
class FailWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<FailWind>& f);

  // The base opening, then the losing sound and the default vibration.
  void OpenWind(bool doShow) override;
  void ClickBtnTryAgain();

  engine::Action FindClickOperation(std::string_view name) override;
};

}  // namespace game
