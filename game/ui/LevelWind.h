#pragma once
#include <vector>

#include "engine/ui/RectTransform.h"
#include "game/ui/WindowBase.h"

namespace game {

// The screen during play: level number, the progress bar of the colours' shares, restart.
class LevelWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<LevelWind>& f);

  // The first level's one-line lesson; optional.
  static constexpr int kHintLevel = 1;

  // The track; its first children are the colour bars, in colour order.
  engine::Ref<engine::RectTransform> ProgressTF;
  engine::Ref<engine::Text> txtLevel;
  // How to play, shown on the first level until the human side holds its first way.
  engine::Ref<engine::Text> txtHint;

  // Bar i takes the width track width × pros[i]: at once, or over 0.5 seconds with doShow (its height
  // then goes to the track's). Each bar's running tweens stop where they stand first.
  void SetProgress(const std::vector<float>& pros, bool doShow);
  // "Level {0}" from the save service; the hint on the first level.
  void UpdateWind() override;
  // Hides the hint once a human building holds a way (laid or contested).
  void Update() override;
  bool IsHintShown() const;
  // Reloads the current level and returns to the start window.
  void ClickBtnRestart();

  engine::Action FindClickOperation(std::string_view name) override;
};

}  // namespace game
