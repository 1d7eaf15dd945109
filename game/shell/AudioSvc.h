#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Reflect.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/HapticBackend.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// The one way the game makes sound and vibration: background music on one player, interface sounds
// on another, sounds that belong to a place on a player of that place's scene object, and four
// vibration pulses. The three switches start on at every launch and are never saved.
class AudioSvc : public engine::Component {
 public:
  static void Reflect(engine::FieldList<AudioSvc>& f);

  engine::Ref<engine::AudioSource> BgAudio;
  engine::Ref<engine::AudioSource> UiAudio;

  bool IsOpenAudio() const { return isOpenAudio; }
  bool IsOpenMusic() const { return isOpenMusic; }
  bool IsOpenShake() const { return isOpenShake; }

  // Starts the background music.
  void InitSvc();
  void SetMusic(bool open);
  void SetAudio(bool open);
  void SetShake(bool open) { isOpenShake = open; }

  void ShakeLow();
  void ShakeMedium();
  void ShakeHigh();
  void Vrbrate();

  // Plays the named music unless it is already the current music. Music not loaded yet starts a few
  // frames later, once decoded (a slice per frame).
  void PlayBgAudio(const std::string& name);
  // Sample frames of music decoded per frame: about a third of a millisecond natively (bench
  // BM_MusicSlice), so the game's music starts some 25 frames after start-up.
  static constexpr size_t kMusicFramesPerFrame = 32768;
  // True while music asked for is being decoded.
  bool IsMusicComing() const { return music != nullptr; }
  // A new interface sound cuts off the one before it.
  void PlayUiAudio(const std::string& name);
  void PlayUiAudio(std::shared_ptr<const engine::AudioClip> clip);
  // Plays at the transform's scene object, unless a sound of the same type is still quiet; a new
  // quiet time of interval seconds starts with each sound that plays.
  void PlayAudioByAuSource(engine::Transform& at, const std::string& name, const std::string& type, float interval);
  void PlayAudioByAuSource(engine::Transform& at, std::shared_ptr<const engine::AudioClip> clip,
                           const std::string& type, float interval);

  // Remaining quiet time per sound type.
  const std::map<std::string, float>& IntervalDict() const { return intervalDict; }

  void Update() override;

 private:
  static std::string ClipPath(const std::string& name);
  std::shared_ptr<const engine::AudioClip> ClipFor(const std::string& name);
  void DecodeMusic();
  void Pulse(engine::HapticKind kind);

  bool isOpenAudio = true;
  bool isOpenMusic = true;
  bool isOpenShake = true;
  std::map<std::string, float> intervalDict;
  engine::MissingClipReporter missingClips;
  std::unique_ptr<engine::ClipDecoding> music;
  std::string musicName;
};

}  // namespace game
