#include "game/shell/AudioSvc.h"

#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/audio/HapticBackend.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/shell/GameContext.h"
#include "game/shell/ResSvc.h"

namespace game {

void AudioSvc::Reflect(engine::FieldList<AudioSvc>& f) {
  f.Add("BgAudio", &AudioSvc::BgAudio).Add("UiAudio", &AudioSvc::UiAudio);
}

std::string AudioSvc::ClipPath(const std::string& name) { return "ResAudios/" + name; }

std::shared_ptr<const engine::AudioClip> AudioSvc::ClipFor(const std::string& name) {
  const std::string path = ClipPath(name);
  auto clip = GameContext::Of(*this)->ResSvc->LoadAudioClip(path, true);
  // The empty name is the game's own way of asking for silence; every other miss is a fault in the
  // assets, worth one line.
  if (!clip && !name.empty()) missingClips.Report(path);
  return clip;
}

void AudioSvc::InitSvc() { PlayBgAudio("GameplayMusic"); }

void AudioSvc::PlayBgAudio(const std::string& name) {
  if (!isOpenMusic) return;
  engine::AudioSource* player = BgAudio.Get();
  if (!player) return;
  if (player->Clip() && player->Clip()->Name() == name) return;
  if (music && musicName == name) return;  // on its way
  // Music is long: decoded a slice per frame, off the frame that asks for it (the start-up's), and
  // started once whole. Cached (or from a source that decodes only whole), it starts at once.
  music = GameContext::Of(*this)->ResSvc->StartAudioClipDecoding(ClipPath(name));
  musicName = name;
  if (music) return;
  player->SetClip(ClipFor(name));
  player->Play();
}

void AudioSvc::DecodeMusic() {
  if (!music || !music->Step(kMusicFramesPerFrame)) return;
  std::shared_ptr<const engine::AudioClip> clip = music->Result();  // a fault was logged, naming the file
  music.reset();
  GameContext::Of(*this)->ResSvc->KeepAudioClip(ClipPath(musicName), clip);
  // As if it had started when asked: with the music switched off meanwhile it plays muted.
  if (engine::AudioSource* player = BgAudio.Get()) {
    player->SetClip(std::move(clip));
    player->Play();
  }
}

// The switch is tested here as well as in the clip overload, so a muted game does not load the
// clip at all.
void AudioSvc::PlayUiAudio(const std::string& name) {
  if (!isOpenAudio) return;
  PlayUiAudio(ClipFor(name));
}

void AudioSvc::PlayUiAudio(std::shared_ptr<const engine::AudioClip> clip) {
  if (!isOpenAudio) return;
  engine::AudioSource* player = UiAudio.Get();
  if (!player) return;
  player->SetClip(std::move(clip));
  player->Play();
}

// Refuses a type that is still quiet before loading its clip. The overload called at the end tests
// again and is the one that starts the new quiet time.
void AudioSvc::PlayAudioByAuSource(engine::Transform& at, const std::string& name, const std::string& type,
                                   float interval) {
  if (!isOpenAudio) return;  // neither plays nor touches the quiet time
  auto it = intervalDict.find(type);
  if (it != intervalDict.end() && it->second > 0) return;
  PlayAudioByAuSource(at, ClipFor(name), type, interval);
}

void AudioSvc::PlayAudioByAuSource(engine::Transform& at, std::shared_ptr<const engine::AudioClip> clip,
                                   const std::string& type, float interval) {
  if (!isOpenAudio) return;
  auto it = intervalDict.find(type);
  if (it != intervalDict.end()) {
    if (it->second > 0) return;
    it->second = interval;
  } else {
    intervalDict.emplace(type, interval);
  }
  engine::SceneObject& object = at.GetSceneObject();
  // A source already on the object is reused, so a new sound there replaces the clip of the one
  // before, even one of another type.
  auto* player = object.GetComponent<engine::AudioSource>();
  if (!player) {
    player = object.AddComponent<engine::AudioSource>();
    player->SetPlayOnAwake(false);
  }
  player->SetClip(std::move(clip));
  player->Play();
}

void AudioSvc::Update() {
  DecodeMusic();
  if (intervalDict.empty()) return;
  const float dt = GetScene().GetTime().deltaTime;
  std::vector<std::map<std::string, float>::iterator> quiet;
  for (auto it = intervalDict.begin(); it != intervalDict.end(); ++it)
    if (it->second > 0) quiet.push_back(it);
  for (auto it : quiet) {
    it->second -= dt;
    if (it->second < 0) it->second = 0;
  }
}

// Off only mutes the player and leaves its clip in place; on unmutes it and calls Play again.
void AudioSvc::SetMusic(bool open) {
  isOpenMusic = open;
  engine::AudioSource* player = BgAudio.Get();
  if (!player) return;
  if (open) {
    player->SetMute(false);
    player->Play();
  } else {
    player->SetMute(true);
  }
}

// Mutes the interface player at once. Placed sounds are kept from starting, but one already
// playing is not touched.
void AudioSvc::SetAudio(bool open) {
  isOpenAudio = open;
  if (engine::AudioSource* player = UiAudio.Get()) player->SetMute(!open);
}

// Does nothing when the scene has no haptic system.
void AudioSvc::Pulse(engine::HapticKind kind) {
  if (!isOpenShake) return;
  if (auto* haptics = GetScene().GetSystem<engine::HapticSystem>()) haptics->Pulse(kind);
}

void AudioSvc::ShakeLow() { Pulse(engine::HapticKind::UltraLight); }
void AudioSvc::ShakeMedium() { Pulse(engine::HapticKind::Medium); }
void AudioSvc::ShakeHigh() { Pulse(engine::HapticKind::Heavy); }
void AudioSvc::Vrbrate() { Pulse(engine::HapticKind::Default); }

}  // namespace game
