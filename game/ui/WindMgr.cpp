/*
 * Keeps one window per class and turns match signals into window changes. InitMgr must run first:
 * it fills the map that every lookup uses and subscribes to the match. From then on signals arrive
 * in the Show methods, which open, close or update windows through the same class-keyed calls that
 * the rest of the game uses. OnDestroy ends the subscriptions.
 */
#include "game/ui/WindMgr.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/shell/GameContext.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/LevelWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/WinWind.h"

namespace game {

std::string WindType::FullName() const {
  int status = 0;
  // The demangler allocates the text with malloc, hence std::free as the deleter. If it fails, the
  // raw name is returned, such as "N4game9StartWindE" for "game::StartWind".
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(id.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(id.name());
}

namespace {
void LogMissing(const WindType& type) { engine::Log::Error(type.FullName() + "找不到"); }
}  // namespace

void WindMgr::InitMgr() {
  engine::Transform* parent = UIParent.Get();
  if (!parent) {
    engine::Log::Error("WindMgr on '" + GetSceneObject().Name() + "': UIParent is not set; no windows registered");
    return;
  }
  const std::vector<engine::Transform*> children = parent->Children();
  for (engine::Transform* child : children) {
    engine::SceneObject& object = child->GetSceneObject();
    auto* window = object.GetComponent<WindowBase>();
    if (!window) {
      engine::Log::Error("WindMgr: window '" + object.Name() + "' under UIParent has no window component; skipped");
      continue;
    }
    // The key is the object's most derived class, not WindowBase. A lookup must therefore name the
    // exact class; asking for a base of a registered window finds nothing.
    const std::type_index key(typeid(*window));
    // The first window of a class stays registered; a repeat is skipped before its active flag is
    // touched.
    if (winds.count(key)) {
      engine::Log::Error("WindMgr: window '" + object.Name() + "' repeats the class " + WindType{key}.FullName() +
                         "; skipped");
      continue;
    }
    winds[key] = window;
    order.emplace_back(window);
    // Directly, not through open or close: no refresh and no close callbacks at start-up.
    object.SetActive(window->IsStartOpen());
  }
  // A second pass, because InitWind may fetch other windows and all of them must be in the map by
  // then. Each reference is checked again, in case an earlier InitWind destroyed a window.
  const auto registered = order;
  for (const auto& w : registered)
    if (WindowBase* window = w.Get()) window->InitWind();
  ListenToMatch(true);
}

void WindMgr::OnDestroy() { ListenToMatch(false); }

void WindMgr::ListenToMatch(bool listen) {
  // A rig's scene without a game has no match to listen to.
  if (listen == listening || !GetScene().Context()) return;
  listening = listen;
  MatchSignals& match = GameContext::Of(*this)->matchSignals;
  // One list serves both directions, so a signal added below is also unsubscribed. The listening
  // flag makes a repeated call do nothing, which prevents double subscriptions.
  const auto each = [&](auto& signal, auto handler) {
    if (listen) signal.Subscribe(this, handler);
    else signal.Unsubscribe(this, handler);
  };
  each(match.progressChanged, &WindMgr::ShowProgress);
  each(match.playStarted, &WindMgr::ShowPlay);
  each(match.won, &WindMgr::ShowWin);
  each(match.lost, &WindMgr::ShowFail);
  each(match.savedLevelChanged, &WindMgr::ShowSavedLevel);
  each(match.buildingShown, &WindMgr::ShowBuilding);
  each(match.buildingChanged, &WindMgr::ShowBuildingChange);
  each(match.buildingWaysChanged, &WindMgr::ShowBuildingWays);
}

void WindMgr::ShowProgress(const std::vector<float>& shares, bool animated) {
  if (auto* bar = GetWind<LevelWind>()) bar->SetProgress(shares, animated);
}

void WindMgr::ShowPlay() { OpenWind<LevelWind>(false); }

void WindMgr::ShowWin() {
  // The building labels are cleared and the level window closed before the result window opens, so
  // neither stays behind it.
  if (auto* overlay = GetWind<DynamicWind>()) overlay->ClearHouseUI();
  CloseWind<LevelWind>(false);
  OpenWind<WinWind>(false);
}

void WindMgr::ShowFail() {
  if (auto* overlay = GetWind<DynamicWind>()) overlay->ClearHouseUI();
  CloseWind<LevelWind>(false);
  OpenWind<FailWind>(false);
}

void WindMgr::ShowBuilding(Building& building) {
  if (auto* overlay = GetWind<DynamicWind>()) overlay->ShowLabel(building);
}

void WindMgr::ShowBuildingChange(Building& building) {
  if (auto* overlay = GetWind<DynamicWind>()) overlay->RefreshLabel(building);
}

void WindMgr::ShowBuildingWays(Building& building) {
  if (auto* overlay = GetWind<DynamicWind>()) overlay->RefreshLabelWays(building);
}

void WindMgr::ShowSavedLevel() {
  // A closed start window needs no refresh here, since opening it calls UpdateWind anyway.
  if (auto* start = GetWind<StartWind>(); start && start->IsOpen()) start->UpdateWind();
}

WindowBase* WindMgr::Lookup(const WindType& type) const {
  auto it = winds.find(type.id);
  // Null both for a class that was never registered and for a window destroyed since.
  return it == winds.end() ? nullptr : it->second.Get();
}

WindowBase* WindMgr::GetWind(const WindType& type) const { return Lookup(type); }

void WindMgr::OpenWind(const WindType& type, engine::Action windCloseCallBack, bool doShow) {
  WindowBase* window = Lookup(type);
  if (!window) {
    LogMissing(type);
    return;
  }
  window->SetWindState(true, doShow);
  if (windCloseCallBack) window->AddWindCloseEvent(std::move(windCloseCallBack));
}

void WindMgr::CloseWind(const WindType& type, bool doShow) {
  WindowBase* window = Lookup(type);
  if (!window) {
    LogMissing(type);
    return;
  }
  window->SetWindState(false, doShow);
}

void WindMgr::OpenWindQueue(std::vector<WindQueueElem> elems, engine::Action EndCallBack) {
  // A copy, since the loop below still reads elems; ClearOpenWindQueue uses it later to find the
  // windows.
  wingQueueElemsCache = elems;
  for (size_t i = 0; i < elems.size(); ++i) {
    WindowBase* window = Lookup(elems[i].type);
    if (!window) {
      LogMissing(elems[i].type);
      continue;
    }
    if (i + 1 < elems.size()) {
      engine::Ref<WindowBase> next(Lookup(elems[i + 1].type));
      // With steps A, B and C, closing A runs A's callback and opens B, and closing B runs B's
      // callback and opens C. The next window is held as a Ref because it may be gone by the time
      // this one closes.
      window->AddWindCloseEvent([own = elems[i].windCloseCallBack, next, doShow = elems[i + 1].doShow] {
        own();
        if (WindowBase* n = next.Get()) n->SetWindState(true, doShow);
      });
    } else if (EndCallBack) {
      window->AddWindCloseEvent(elems[i].windCloseCallBack);
      window->AddWindCloseEvent(EndCallBack);
    }
    // The first window opens only after its close callback is in place, so even a close during the
    // opening moves the queue on.
    if (i == 0) window->SetWindState(true, elems[0].doShow);
  }
}

void WindMgr::ClearOpenWindQueue() {
  if (!wingQueueElemsCache) return;
  for (const auto& e : *wingQueueElemsCache)
    if (WindowBase* window = Lookup(e.type)) window->ClearWindCloseEvent();
  wingQueueElemsCache.reset();
}

void WindMgr::Reflect(engine::FieldList<WindMgr>& f) { f.Add("UIParent", &WindMgr::UIParent); }

}  // namespace game
