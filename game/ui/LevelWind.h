#pragma once
#include <vector>

#include "engine/ui/RectTransform.h"
#include "game/ui/WindowBase.h"

namespace game {

// The screen during play: level number, the progress bar of the colours' shares, restart.
class LevelWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<LevelWind>& f) {
    f.Inherit<WindowBase>().Add("ProgressTF", &LevelWind::ProgressTF).Add("txtLevel", &LevelWind::txtLevel);
  }

  // The track; its first children are the colour bars, in colour order.
  engine::Ref<engine::RectTransform> ProgressTF;
  engine::Ref<engine::Text> txtLevel;

  // Bar i takes the width track width × pros[i]: at once, or over 0.5 seconds with doShow (its height
  // then goes to the track's). Each bar's running tweens stop where they stand first.
  void SetProgress(const std::vector<float>& pros, bool doShow);
  // "Level {0}" from the save service.
  void UpdateWind() override;
  // Reloads the current level and returns to the start window.
  void ClickBtnRestart();

  std::function<void()> FindClickOperation(std::string_view name) override;
};

}  // namespace game
