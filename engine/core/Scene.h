#pragma once
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Budget.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace engine {

class Platform;
class Transform;

// The parts of a frame that belong to systems outside the core, in the order they run. Ticks comes
// right after the components' frame ticks, before timed callbacks: systems that tick many things of
// one kind in one loop (walking units) run there.
enum class FramePhase { Input, Physics, Ticks, Tweens, Render };

// A subsystem that lives with a scene (physics world, tweens, renderer) and takes part in its frame.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void OnFrame(FramePhase phase) {}
};

// What an application shares with everything in its scene (its services, say). The application owns it,
// installs it before the scene's objects exist and keeps it until they are gone; the scene only points.
class SceneContext {
 public:
  virtual ~SceneContext() = default;
};

// Owns every scene object and runs the frame: input, physics, start calls, frame ticks, timed
// callbacks, late frame ticks, tweens, render, then the destruction requested during the frame.
class Scene {
 public:
  explicit Scene(Platform* platform = nullptr);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Creates an active object with a transform under parent (a root when null). With constructing set,
  // components attached to it wait for FinishConstruction before their set-up runs.
  SceneObject* CreateObject(std::string name, Transform* parent = nullptr, bool constructing = false);
  // Runs set-up and enable for every component of the subtree still waiting, in scene order.
  void FinishConstruction(SceneObject& root);

  // Requests destruction; carried out at the end of the frame (or by FlushDestroyed).
  void Destroy(SceneObject* object);
  void Destroy(Component* component);
  // Carries out requested destruction now; the frame calls it at its end.
  void FlushDestroyed();

  void RunFrame(float deltaTime);

  // Root objects in order; scene order is these, depth first.
  const std::vector<Transform*>& Roots() const { return roots; }
  // The object of the root at index, which must be below Roots().size().
  SceneObject& RootObject(size_t index) const;
  // First object with this name in scene order, inactive ones included; null when none.
  SceneObject* FindObject(std::string_view name) const;
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (size_t i = 0; i < roots.size(); ++i) RootObject(i).GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }

  Time& GetTime() { return time; }
  const Time& GetTime() const { return time; }
  Random& GetRandom() { return random; }
  Platform* GetPlatform() const { return platform; }
  const HandleTable& Handles() const { return handles; }
  // Whether frames of this scene are drawn (a renderer runs in its render phase). Work that only
  // shows, such as posing animated art, is skipped when nothing is drawn (headless runs).
  bool IsDrawn() const { return drawn; }
  void SetDrawn(bool value) { drawn = value; }
  // Moves on when an object changes place among existing ones (a new parent or sibling index), not when
  // objects are added or removed: lists kept in scene order compare it to sort again.
  uint32_t TreeOrderVersion() const { return treeOrderVersion; }
  // The context of the application running this scene; null until one is installed.
  SceneContext* Context() const { return context; }
  void SetContext(SceneContext* value) { context = value; }

  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    SetSystemOfType(typeid(T), owned.get());
    systems.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& [type, system] : systemsByType)
      if (type == &typeid(T)) return static_cast<T*>(system);
    return nullptr;
  }

  // The scene's pool of that name, made with capacity on its first request (later requests get the
  // same pool, whatever capacity they name): a budget for live things shared by every maker of them.
  std::shared_ptr<BudgetPool> Budget(std::string_view name, size_t capacity);
  // The pool of that name, or null when nothing asked for it yet.
  const BudgetPool* FindBudget(std::string_view name) const;

  // Used by Component::WaitSeconds.
  void ScheduleTimer(Component& owner, float seconds, std::function<void()> fn);
  size_t PendingTimerCount() const { return timers.size(); }

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Component;
  void SetSystemOfType(const std::type_info& type, SceneSystem* system);

  void Register(Object& object);
  void AttachComponent(SceneObject& object, Component& component);
  void RefreshActive(Component& component);
  void AddToRoots(Transform& t);
  void RemoveFromRoots(Transform& t);
  void DestroyNow(SceneObject& object);
  void ReleaseComponent(Component& component);
  void RunStarts();
  void RunTicks(std::vector<Component*>& list, bool late);
  void RunTimers();
  static bool InDestroyedTree(const SceneObject& object);
  void CompactTickLists();
  void RunSystems(FramePhase phase);

  struct Timer {
    double due;
    uint64_t seq;
    int64_t frame;
    Ref<Component> owner;
    uint32_t epoch;
    std::function<void()> fn;
  };
  struct TimerLater {
    bool operator()(const Timer& a, const Timer& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };

  Platform* platform;
  HandleTable& handles;  // opened in LiveScenes, closed at the end of the destructor
  Time time;
  Random random;
  std::vector<Transform*> roots;
  std::vector<Component*> updateList;
  std::vector<Component*> lateUpdateList;
  size_t deadTickSlots = 0;
  std::vector<Ref<Component>> pendingStart;
  std::vector<Ref<Object>> destroyQueue;
  std::priority_queue<Timer, std::vector<Timer>, TimerLater> timers;
  uint64_t timerSeq = 0;
  std::vector<std::unique_ptr<SceneSystem>> systems;
  // A handful per scene, looked up many times a frame: a short list keyed by type_info address (one
  // per type in the statically linked program), so no lookup hashes or compares a type's name.
  std::vector<std::pair<const std::type_info*, SceneSystem*>> systemsByType;
  std::vector<std::pair<std::string, std::shared_ptr<BudgetPool>>> budgets;
  bool tearingDown = false;
  bool drawn = false;
  uint32_t treeOrderVersion = 0;
  SceneContext* context = nullptr;
  int destroying = 0;  // inside the destroy hooks of a dying tree, which must keep its shape
};

}  // namespace engine
