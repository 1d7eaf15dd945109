#pragma once
#include <memory>

#include "engine/ui/Sprite.h"
#include "game/ui/WindowBase.h"

namespace game {

// The settings window over the start window: music, sound and vibration switches.
class SetupWind : public WindowBase {
 public:
  static void Reflect(engine::FieldList<SetupWind>& f);

  engine::Ref<engine::Image> Music;
  engine::Ref<engine::Image> Sound;
  engine::Ref<engine::Image> Vibra;
  std::shared_ptr<const engine::Sprite> MusicOnSprite, MusicOffSprite;
  std::shared_ptr<const engine::Sprite> SoundOnSprite, SoundOffSprite;
  std::shared_ptr<const engine::Sprite> VibraOnSprite, VibraOffSprite;

  // Each switch shows its on or off face from the audio service.
  void UpdateWind() override;
  // Each switch clicks under the sound setting from before the change, flips, then refreshes.
  void ClickBtnMusic();
  void ClickBtnSound();
  void ClickBtnVibra();
  // The "CloseWindow" sound instead of the click, then closes this window.
  void ClickBtnClose();

  engine::Action FindClickOperation(std::string_view name) override;
};

}  // namespace game
