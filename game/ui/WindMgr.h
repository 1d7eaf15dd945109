#pragma once
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Multicast.h"
#include "engine/core/Ref.h"
#include "game/ui/WindowBase.h"

namespace game {

class Building;

// A window class as the manager keys it.
struct WindType {
  std::type_index id = std::type_index(typeid(void));
  template <class T>
  static WindType Of() {
    return {std::type_index(typeid(T))};
  }
  // The class's full name, as errors print it ("game::StartWind").
  std::string FullName() const;
  bool operator==(const WindType& other) const { return id == other.id; }
};

// One step of a window queue.
struct WindQueueElem {
  WindType type;
  bool doShow = false;
  engine::Action windCloseCallBack;  // may be empty
};

// Finds the windows (the direct children of UIParent) once, and opens, closes and fetches them by class.
class WindMgr : public engine::Component {
 public:
  static void Reflect(engine::FieldList<WindMgr>& f);

  engine::Ref<engine::Transform> UIParent;

  // Registers every window under UIParent, sets each one's active flag to its IsStartOpen, then runs
  // InitWind on each in registration order.
  void InitMgr();

  template <class T>
  T* GetWind() const {
    return dynamic_cast<T*>(GetWind(WindType::Of<T>()));
  }
  WindowBase* GetWind(const WindType& type) const;

  template <class T>
  void OpenWind(bool doShow) {
    OpenWind(WindType::Of<T>(), nullptr, doShow);
  }
  // The callback is added to the window's close event even when the window was already open.
  template <class T>
  void OpenWind(engine::Action windCloseCallBack, bool doShow) {
    OpenWind(WindType::Of<T>(), std::move(windCloseCallBack), doShow);
  }
  template <class T>
  void CloseWind(bool doShow) {
    CloseWind(WindType::Of<T>(), doShow);
  }
  // An unregistered class logs "{0}找不到" and does nothing.
  void OpenWind(const WindType& type, engine::Action windCloseCallBack, bool doShow);
  void CloseWind(const WindType& type, bool doShow);

  // Opens elems[0] now and each later window when its predecessor closes; EndCallBack runs after the
  // last window's own callback. A missing window is logged and its step skipped.
  void OpenWindQueue(std::vector<WindQueueElem> elems, engine::Action EndCallBack);
  // Empties the close callbacks of every window of the recorded queue and forgets the queue.
  void ClearOpenWindQueue();

  // Registered windows in registration order.
  const std::vector<engine::Ref<WindowBase>>& Windows() const { return order; }

  // Stops listening to the match.
  void OnDestroy() override;

 private:
  WindowBase* Lookup(const WindType& type) const;

  // The windows' answers to what the match announces (the game's registry's MatchSignals): the bar,
  // the in-level window at start, the win and fail windows at the end, the start window's level.
  void ListenToMatch(bool listen);
  void ShowProgress(const std::vector<float>& shares, bool animated);
  void ShowPlay();
  void ShowWin();
  void ShowFail();
  void ShowSavedLevel();
  void ShowBuilding(Building& building);
  void ShowBuildingChange(Building& building);
  void ShowBuildingWays(Building& building);
  bool listening = false;

  std::unordered_map<std::type_index, engine::Ref<WindowBase>> winds;
  std::vector<engine::Ref<WindowBase>> order;
  std::optional<std::vector<WindQueueElem>> wingQueueElemsCache;
};

}  // namespace game
