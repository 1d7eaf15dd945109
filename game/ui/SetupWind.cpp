#include "game/ui/SetupWind.h"

namespace game {

namespace {
// The resource-path table's CloseMusic entry.
constexpr const char* kCloseMusic = "CloseWindow";
}  // namespace

void SetupWind::ClickBtnClose() {
  PlayUiAudio(kCloseMusic);
  SetWindState(false, false);
}

std::function<void()> SetupWind::FindClickOperation(std::string_view name) {
  if (name == "ClickBtnClose") return BindClick(this, &SetupWind::ClickBtnClose);
  return WindowBase::FindClickOperation(name);
}

}  // namespace game
