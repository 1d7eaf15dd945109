#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Multicast.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClickOperations.h"
#include "engine/ui/Graphic.h"

namespace game {

class ResSvc;
class AudioSvc;
class SaveSvc;
class WindMgr;

// Base of every window: a scene object under the user-interface parent that is opened and closed by
// activating and deactivating it, never created or destroyed at run time.
class WindowBase : public engine::Component, public engine::ClickOperationSource {
 public:
  static void Reflect(engine::FieldList<WindowBase>& f);

  // The window's content root.
  engine::Ref<engine::Transform> ContentTF;
  // Runs at the next close, in the order added, then is emptied.
  engine::Multicast<> WindCloseEvent;

  // Whether the window is visible right after start-up.
  virtual bool IsStartOpen() const { return false; }
  // One-time set-up after all windows are registered.
  virtual void InitWind() {}
  // Activates, plays the opening animation when doShow, refreshes.
  virtual void OpenWind(bool doShow);
  // Closes at once, or when doShow after CloseAni calls its done callback.
  virtual void CloseWind(bool doShow);
  virtual void OpenAni() {}
  // An override calls done when its animation ends; the base never does, so the window stays open.
  virtual void CloseAni(std::function<void()> done) {}
  // Refreshes the widgets from the game state.
  virtual void UpdateWind() {}

  // The one entry point to open or close: nothing happens when the window is already in that state.
  void SetWindState(bool active, bool doShow);
  void AddWindCloseEvent(engine::Action callback) { WindCloseEvent.Subscribe(std::move(callback)); }
  void RemoveWindCloseEvent(const engine::Action& callback) { WindCloseEvent.Unsubscribe(callback); }
  void ClearWindCloseEvent() { WindCloseEvent.Clear(); }
  bool IsOpen() const { return GetSceneObject().ActiveSelf(); }

  // Plays the button-click sound ("ButtonClick") through the audio service.
  void PlayUIClickAudio();

  // The coin flight with the resource-path table's Coin template and CoinMove sound (both empty texts,
  // so it plays nothing and shows nothing until the table names them).
  void CoinFX(const engine::Vec3& startPos, const engine::Vec3& endPos, int num, float radius, engine::Action cb);
  // The coin flight with a given coin template and start sound: num coins scattered over a square of
  // half-width radius around startPos (x-y plane) under this window, flying to endPos together after
  // 0.5 s over 1 s; cb runs once, when the last-created coin arrives. Closing the window during the
  // first 0.5 s cancels the flights (and cb).
  void CoinFX(const std::string& coinTemplate, const std::string& sound, const engine::Vec3& startPos,
              const engine::Vec3& endPos, int num, float radius, engine::Action cb);
  static constexpr float kCoinWaitSeconds = 0.5f;
  static constexpr float kCoinFlightSeconds = 1.0f;

  // Services from the global registry, read on every access.
  ::game::ResSvc* resSvc() const;
  ::game::AudioSvc* audioSvc() const;
  ::game::SaveSvc* saveSvc() const;
  ::game::WindMgr* windMgr() const;

  engine::Action FindClickOperation(std::string_view name) override { return nullptr; }

  // A button that appears where the previous window's button was must not take the click meant for
  // that one (a double click lands about 0.1 s after the first): buttons of a window that has just
  // opened do nothing.
  static constexpr double kPressGuardSeconds = 0.3;
  bool TakesClicks() const;

 protected:
  // "Level {0}" with the save's current level; a level loaded from a file is captioned with the
  // file's name instead, since it is no level of the list.
  std::string LevelCaption(int currentLevelNum) const;
  // Whether the level being played is one of the list (not one loaded from a file).
  bool PlaysListedLevel() const;

  // The window's click operations, bound as the engine binds them, but dropped during the press guard.
  template <class C>
  static engine::Action BindClick(C* self, void (C::*op)()) {
    return engine::Action::Bind<&WindowBase::TakesClicks>(self, op);
  }

  // Plays a user-interface sound by name through the audio service of the registry.
  void PlayUiAudio(const std::string& name);

  void SetActive(engine::SceneObject* object, bool active);
  void SetActive(const engine::Ref<engine::Transform>& transform, bool active);
  void SetActive(const engine::Ref<engine::Image>& image, bool active);
  void SetActive(const engine::Ref<engine::Button>& button, bool active);
  void SetActive(const engine::Ref<engine::Text>& text, bool active);
  void SetText(const engine::Ref<engine::Text>& text, const std::string& value);
  void SetText(const engine::Ref<engine::Text>& text, int value);
  void SetText(const engine::Ref<engine::Text>& text, float value);
  // The text widget on the button's own object (not a child).
  void SetText(const engine::Ref<engine::Button>& button, const std::string& value);
  void SetText(const engine::Ref<engine::InputField>& field, const std::string& value);

 private:
  void FinishClose();
  double openedAt = -kPressGuardSeconds;
};

}  // namespace game
