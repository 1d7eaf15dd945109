#pragma once
#include "game/ui/WindowBase.h"

namespace game {

// The screen before a level: level number, coin count, start and settings buttons.
class StartWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<StartWind>& f);

  engine::Ref<engine::Text> txtLevel;
  engine::Ref<engine::Text> txtCoin;

  // "Level {0}" and the coin count from the save service.
  void UpdateWind() override;
  // Click sound, close this window, start the match.
  void ClickBtnStart();
  // Click sound, then the settings window over this one.
  void ClickBtnSetup();

  engine::Action FindClickOperation(std::string_view name) override;
};

}  // namespace game
