/*
 * Shows the music, sound and vibration settings as switches and flips them on a click. The
 * settings live in the audio service and the window keeps no copy: each switch handler changes the
 * service, then calls UpdateWind, which reads all three back. FindClickOperation ties the buttons'
 * operation names to these handlers.
 */
#include "game/ui/SetupWind.h"

#include "engine/ui/UiFields.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/PathDefine.h"

namespace game {

void SetupWind::UpdateWind() {
  AudioSvc* audio = audioSvc();
  auto face = [](const engine::Ref<engine::Image>& image, bool on, const std::shared_ptr<const engine::Sprite>& onSprite,
                 const std::shared_ptr<const engine::Sprite>& offSprite) {
    // An image field that refers to nothing is skipped, so the other switches still get their
    // faces.
    if (engine::Image* i = image.Get()) i->SetSprite(on ? onSprite : offSprite);
  };
  face(Music, audio->IsOpenMusic(), MusicOnSprite, MusicOffSprite);
  face(Sound, audio->IsOpenAudio(), SoundOnSprite, SoundOffSprite);
  face(Vibra, audio->IsOpenShake(), VibraOnSprite, VibraOffSprite);
}

void SetupWind::ClickBtnMusic() {
  PlayUIClickAudio();
  AudioSvc* audio = audioSvc();
  audio->SetMusic(!audio->IsOpenMusic());
  UpdateWind();
}

void SetupWind::ClickBtnSound() {
  AudioSvc* audio = audioSvc();
  if (audio->IsOpenAudio()) {
    // Going off mutes the interface player at once, which would swallow its own click: the click
    // plays on the switch's own player, which the switch does not mute, and finishes.
    audio->PlayAudioByAuSource(GetTransform(), PathDefine::ButClickMusic, "SoundSwitch", 0);
    audio->SetAudio(false);
  } else {
    // The reverse order of switching off: sound must be on before the click is played, or the
    // click would fall under the muted setting.
    audio->SetAudio(true);
    PlayUIClickAudio();
  }
  UpdateWind();
}

void SetupWind::ClickBtnVibra() {
  PlayUIClickAudio();
  AudioSvc* audio = audioSvc();
  audio->SetShake(!audio->IsOpenShake());
  UpdateWind();
}

void SetupWind::ClickBtnClose() {
  PlayUiAudio(PathDefine::CloseMusic);
  // Closes without an animation, so the close does not depend on CloseAni calling back.
  SetWindState(false, false);
}

engine::Action SetupWind::FindClickOperation(std::string_view name) {
  // BindClick drops presses during the first 0.3 s after opening, so a double click on the button
  // beneath does not flip a switch.
  if (name == "ClickBtnMusic") return BindClick(this, &SetupWind::ClickBtnMusic);
  if (name == "ClickBtnSound") return BindClick(this, &SetupWind::ClickBtnSound);
  if (name == "ClickBtnVibra") return BindClick(this, &SetupWind::ClickBtnVibra);
  if (name == "ClickBtnClose") return BindClick(this, &SetupWind::ClickBtnClose);
  return WindowBase::FindClickOperation(name);
}

void SetupWind::Reflect(engine::FieldList<SetupWind>& f) {
  // Inherit brings in WindowBase's fields too, so ContentTF is not repeated here.
  f.Inherit<WindowBase>()
      .Add("Music", &SetupWind::Music)
      .Add("Sound", &SetupWind::Sound)
      .Add("Vibra", &SetupWind::Vibra)
      .Add("MusicOnSprite", &SetupWind::MusicOnSprite)
      .Add("MusicOffSprite", &SetupWind::MusicOffSprite)
      .Add("SoundOnSprite", &SetupWind::SoundOnSprite)
      .Add("SoundOffSprite", &SetupWind::SoundOffSprite)
      .Add("VibraOnSprite", &SetupWind::VibraOnSprite)
      .Add("VibraOffSprite", &SetupWind::VibraOffSprite);
}

}  // namespace game
