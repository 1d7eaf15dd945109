/*
 * Gives every window its open and close cycle, its access to the services and its widget helpers.
 * SetWindState compares the wanted state with the object's active flag and passes real changes to
 * OpenWind or CloseWind; every base close ends in FinishClose, which runs the close callbacks.
 * OpenWind also stamps the time that TakesClicks measures from. The coin flight goes from CoinFX
 * through a timer to FlyCoin and LandCoin, sharing one CoinRun.
 */
#include "game/ui/WindowBase.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Template.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenRunner.h"
#include "game/level/LevelSys.h"
#include "game/shell/AudioSvc.h"
#include "game/shell/GameContext.h"
#include "game/shell/PathDefine.h"
#include "game/shell/ResSvc.h"
#include "game/shell/Tools.h"
#include "game/shell/SaveSvc.h"
#include "game/ui/WindMgr.h"

namespace game {

void WindowBase::SetWindState(bool active, bool doShow) {
  // Skipping an unchanged state keeps a repeated open from replaying sounds or restarting the
  // press guard. During a closing animation the object is still active, so the window counts as
  // open until FinishClose.
  if (GetSceneObject().ActiveSelf() == active) return;
  if (active) {
    OpenWind(doShow);
  } else {
    CloseWind(doShow);
  }
}

void WindowBase::OpenWind(bool doShow) {
  openedAt = GetScene().GetTime().time;
  // Activated before the animation and the refresh, so both work on an active object.
  GetSceneObject().SetActive(true);
  if (doShow) OpenAni();
  UpdateWind();
}

void WindowBase::CloseWind(bool doShow) {
  if (!doShow) {
    FinishClose();
    return;
  }
  // The animation may outlive the window, so the callback holds a Ref and does nothing once the
  // window is destroyed.
  CloseAni([self = engine::Ref<WindowBase>(this)] {
    if (WindowBase* w = self.Get()) w->FinishClose();
  });
}

void WindowBase::FinishClose() {
  // Deactivated first, so callbacks find IsOpen false and can open this window again through
  // SetWindState.
  GetSceneObject().SetActive(false);
  // Emptied after the callbacks ran: one added by a callback is lost, so each runs at most once.
  WindCloseEvent.Invoke();
  WindCloseEvent.Clear();
}

// A window opened at 10.0 s drops a click at 10.1 s and takes one at 10.4 s. openedAt starts at
// -0.3, so a window that InitMgr activates without OpenWind takes clicks from time 0.
bool WindowBase::TakesClicks() const { return GetScene().GetTime().time - openedAt >= kPressGuardSeconds; }

bool WindowBase::PlaysListedLevel() const { return GameContext::Of(*this)->LevelSys->TextSource().empty(); }

std::string WindowBase::LevelCaption(int currentLevelNum) const {
  if (PlaysListedLevel()) return "Level " + std::to_string(currentLevelNum);
  // The stem drops folder and extension: "levels/bridge.json" gives "bridge", while a listed level
  // 7 gives "Level 7".
  return std::filesystem::path(GameContext::Of(*this)->LevelSys->TextSource()).stem().string();
}

void WindowBase::PlayUIClickAudio() { PlayUiAudio(PathDefine::ButClickMusic); }

void WindowBase::PlayUiAudio(const std::string& name) {
  GameContext::Of(*this)->AudioSvc->PlayUiAudio(name);
}

void WindowBase::CoinFX(const engine::Vec3& startPos, const engine::Vec3& endPos, int num, float radius,
                        engine::Action cb) {
  CoinFX(PathDefine::Coin, PathDefine::CoinMove, startPos, endPos, num, radius, std::move(cb));
}

namespace {
// Shared by the coins of one run, alive until the last of them has landed or been dropped.
struct CoinRun {
  engine::Vec3 endPos;
  engine::Action cb;
};

void LandCoin(engine::Scene& scene, const engine::Ref<engine::SceneObject>& coin, const std::shared_ptr<CoinRun>& run,
              bool last) {
  // Only the last coin reports the end of the run, and it does so even if the coin object vanished
  // in flight.
  if (last) run->cb();
  if (engine::SceneObject* c = coin.Get()) scene.Destroy(c);
}

void FlyCoin(engine::Scene& scene, const engine::Ref<engine::SceneObject>& coin, const std::shared_ptr<CoinRun>& run,
             bool last) {
  engine::SceneObject* c = coin.Get();
  // The coin may have been destroyed during the wait; then there is nothing to move.
  if (!c) return;
  auto* tweens = scene.GetSystem<engine::TweenRunner>();
  if (!tweens) {  // no animation available: the coin lands at once
    c->GetTransform().SetPosition(run->endPos);
    LandCoin(scene, coin, run, last);
    return;
  }
  engine::Scene* s = &scene;
  engine::TweenOptions flight;
  // Captures the shared run by value, which keeps endPos and the callback alive until the flight
  // ends.
  flight.onComplete = [s, coin, run, last] { LandCoin(*s, coin, run, last); };
  tweens->Move(c->GetTransform(), run->endPos, WindowBase::kCoinFlightSeconds, std::move(flight));
}
}  // namespace

void WindowBase::CoinFX(const std::string& coinTemplate, const std::string& sound, const engine::Vec3& startPos,
                        const engine::Vec3& endPos, int num, float radius, engine::Action cb) {
  PlayUiAudio(sound);
  auto run = std::make_shared<CoinRun>(CoinRun{endPos, std::move(cb)});
  // With num 5 the coins are 0 to 4 and coin 4 is the last. With num 0 or less only the sound
  // plays and cb is not called.
  for (int i = 0; i < num; ++i) {
    // Each axis is drawn on its own, which gives a square: radius 2 around x = 10 puts coins
    // between 8 and 12.
    const float dx = Tools::RandFloat(GetScene(), -radius, radius);
    const float dy = Tools::RandFloat(GetScene(), -radius, radius);
    const auto tpl = resSvc()->LoadTemplate(coinTemplate, true);
    if (!tpl) continue;  // no template under the path (the table's empty Coin entry has none): no coin to show
    engine::InstantiateParams params;
    params.parent = &GetTransform();
    params.position = startPos + engine::Vec3(dx, dy, 0);
    params.rotation = engine::Quat(1, 0, 0, 0);
    engine::SceneObject* coin = tpl->Instantiate(GetScene(), params);
    if (!coin) continue;
    // A widget's set-up lays it out at its anchored position; the scatter point is set over it.
    coin->GetTransform().SetPosition(*params.position);
    const bool last = i == num - 1;
    const engine::Ref<engine::SceneObject> ref(coin);
    engine::Scene* scene = &GetScene();
    // All coins are created in this call and wait equally long, so they set off together. The
    // timer belongs to this window, which is why closing it cancels the wait.
    Tools::WaitSecondsDoFunc(this, kCoinWaitSeconds, [scene, ref, run, last] { FlyCoin(*scene, ref, run, last); });
  }
}

ResSvc* WindowBase::resSvc() const { return GameContext::Of(*this)->ResSvc.Get(); }
AudioSvc* WindowBase::audioSvc() const { return GameContext::Of(*this)->AudioSvc.Get(); }
SaveSvc* WindowBase::saveSvc() const { return GameContext::Of(*this)->SaveSvc.Get(); }
WindMgr* WindowBase::windMgr() const { return GameContext::Of(*this)->WindMgr.Get(); }

void WindowBase::SetActive(engine::SceneObject* object, bool active) {
  // A null object is ignored. The overloads below do the same for empty references, and they
  // switch the widget's whole scene object, not just the component.
  if (object) object->SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Transform>& transform, bool active) {
  if (auto* t = transform.Get()) t->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Image>& image, bool active) {
  if (auto* i = image.Get()) i->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Button>& button, bool active) {
  if (auto* b = button.Get()) b->GetSceneObject().SetActive(active);
}
void WindowBase::SetActive(const engine::Ref<engine::Text>& text, bool active) {
  if (auto* t = text.Get()) t->GetSceneObject().SetActive(active);
}

void WindowBase::SetText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (auto* t = text.Get()) t->SetText(value);
}
void WindowBase::SetText(const engine::Ref<engine::Text>& text, int value) { SetText(text, std::to_string(value)); }
void WindowBase::SetText(const engine::Ref<engine::Text>& text, float value) {
  char buffer[32];
#if defined(__cpp_lib_to_chars)
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest form that reads back
  // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
  SetText(text, std::string(buffer, result.ptr));
#else
  // Standard libraries without floating-point to_chars (the browser build's): the fewest decimals that
  // read back as the same float.
  const bool plain = std::fabs(value) >= 1e-4f && std::fabs(value) < 1e9f;
  // Tries more digits until the text reads back equal: 3 gives "3" at once, and 2.5 fails as "2"
  // and stops at "2.5". Zero, very small and very large values use the general format, so 1e10
  // gives "1e+10".
  for (int digits = plain ? 0 : 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, plain ? "%.*f" : "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  SetText(text, std::string(buffer));
#endif
}
void WindowBase::SetText(const engine::Ref<engine::Button>& button, const std::string& value) {
  if (auto* b = button.Get())
    if (auto* t = b->GetSceneObject().GetComponent<engine::Text>()) t->SetText(value);
}
void WindowBase::SetText(const engine::Ref<engine::InputField>& field, const std::string& value) {
  if (auto* f = field.Get()) f->SetText(value);
}

// Derived windows take this field over through Inherit<WindowBase>.
void WindowBase::Reflect(engine::FieldList<WindowBase>& f) { f.Add("ContentTF", &WindowBase::ContentTF); }

}  // namespace game
