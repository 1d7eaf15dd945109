/*
 * Keeps a scene's object tree and steps it one frame at a time. Creation registers an object and
 * its transform in the handle table, links them into the tree and, unless the object is still
 * constructing, lets attached components awake at once. An enabled component first waits in
 * pendingStart; RunStarts calls Start and gives it a slot in the tick lists, which RunTicks then
 * walks. Destruction is only queued by Destroy and carried out by FlushDestroyed, so pointers stay
 * usable for the rest of the frame. Queues hold Refs rather than pointers, so entries whose object
 * has gone read as null and are skipped.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Transform.h"

namespace engine {

Scene::Scene(Platform* platformIn) : platform(platformIn), handles(LiveScenes::Open()) {}

Scene::~Scene() {
  tearingDown = true;
  // Children go with their roots; copy because destruction edits the list.
  std::vector<Transform*> all = roots;
  for (Transform* root : all) DestroyNow(root->GetSceneObject());
  // Systems go after the objects, so destroy hooks run while the systems still exist.
  systems.clear();
  // Last: the destroy hooks above still read refs into this scene.
  LiveScenes::Close(handles);
}

// Must run before anyone makes a Ref to the object: a Ref copies the table and handle set here,
// and one made earlier would stay null for good.
void Scene::Register(Object& object) {
  object.table = &handles;
  object.handle = handles.Add(&object);
}

SceneObject& Scene::RootObject(size_t index) const { return roots[index]->GetSceneObject(); }

std::shared_ptr<BudgetPool> Scene::Budget(std::string_view name, size_t capacity) {
  for (const auto& [key, pool] : budgets)
    if (key == name) return pool;
  budgets.emplace_back(std::string(name), std::make_shared<BudgetPool>(capacity));
  return budgets.back().second;
}

const BudgetPool* Scene::FindBudget(std::string_view name) const {
  for (const auto& [key, pool] : budgets)
    if (key == name) return pool.get();
  return nullptr;
}

void Scene::SetSystemOfType(const std::type_info& type, SceneSystem* system) {
  for (auto& entry : systemsByType)
    if (entry.first == &type) {
      entry.second = system;  // the later of two systems of one type is the one found
      return;
    }
  systemsByType.emplace_back(&type, system);
}

// The order matters: both handles exist before the object is linked, and the active state is
// propagated last because it depends on the parent. A root counts as having an active parent.
SceneObject* Scene::CreateObject(std::string name, Transform* parent, bool constructing) {
  auto* object = new SceneObject();
  object->scene = this;
  object->name = std::move(name);
  object->constructing = constructing;
  Register(*object);
  auto transform = std::make_unique<Transform>();
  object->transform = transform.get();
  transform->owner = object;
  transform->awoken = true;  // a transform has no set-up and no ticks of its own
  transform->started = true;
  Register(*transform);
  object->components.reserve(4);  // the transform and the usual few: one allocation, no regrowth
  object->components.push_back(std::move(transform));
  Transform& t = *object->transform;
  if (parent) {
    t.parent = parent;
    parent->children.push_back(&t);
  } else {
    roots.push_back(&t);
  }
  object->PropagateActive(parent ? parent->GetSceneObject().ActiveInHierarchy() : true);
  return object;
}

// Awake comes before RefreshActive, so OnEnable never precedes it. While the object is
// constructing, the component only gets its handle here; FinishConstruction does the rest.
void Scene::AttachComponent(SceneObject& object, Component& component) {
  Register(component);
  if (object.constructing) return;
  component.awoken = true;
  component.Awake();
  RefreshActive(component);
}

// The constructing flag is cleared first, so a component attached from inside an Awake is set up
// immediately by AttachComponent, and the awoken check then skips it here. The loops go by index
// and read the size anew each time because Awake may lengthen both lists.
void Scene::FinishConstruction(SceneObject& root) {
  root.constructing = false;
  for (size_t i = 0; i < root.components.size(); ++i) {
    Component& c = *root.components[i];
    if (c.awoken) continue;
    c.awoken = true;
    c.Awake();
    RefreshActive(c);
  }
  for (size_t i = 0; i < root.transform->children.size(); ++i)
    FinishConstruction(root.transform->children[i]->GetSceneObject());
}

// Brings activeAndEnabled in line with its causes and calls a hook only on a change, so repeated
// calls do nothing. The flag is set before the hook so that a nested call sees the new state. The
// pendingStart flag keeps a component switched off and on again before its Start from being queued
// twice.
void Scene::RefreshActive(Component& c) {
  const bool want = c.awoken && c.enabled && !c.destroyRequested && c.owner->activeInHierarchy;
  if (want == c.activeAndEnabled) return;
  c.activeAndEnabled = want;
  if (want) {
    c.OnEnable();
    if (!c.started && !c.pendingStart) {
      c.pendingStart = true;
      pendingStart.emplace_back(&c);
    }
  } else {
    c.OnDisable();
  }
}

void Scene::AddToRoots(Transform& t) { roots.push_back(&t); }

void Scene::RemoveFromRoots(Transform& t) {
  auto it = std::find(roots.begin(), roots.end(), &t);
  if (it != roots.end()) roots.erase(it);
}

SceneObject* Scene::FindObject(std::string_view name) const {
  // Pushing in reverse makes the stack pop in scene order: with roots A and D, and B and C under
  // A, the visit goes A, B, C, D.
  std::vector<const Transform*> stack(roots.rbegin(), roots.rend());
  while (!stack.empty()) {
    const Transform* t = stack.back();
    stack.pop_back();
    if (t->GetSceneObject().Name() == name) return &t->GetSceneObject();
    for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void Scene::Destroy(SceneObject* object) {
  if (!object || object->destroyRequested) return;
  object->destroyRequested = true;
  destroyQueue.emplace_back(object);
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyRequested) return;
  if (dynamic_cast<Transform*>(component)) {
    ProgrammerError("Scene::Destroy: the transform of '" + component->GetSceneObject().Name() +
                    "' cannot be destroyed alone; destroy its scene object");
    return;
  }
  component->destroyRequested = true;
  destroyQueue.emplace_back(component);
}

// The tick slot is set to null, not erased: erasing would shift later entries and make the slot
// numbers stored in their components wrong. CompactTickLists reclaims the gaps.
void Scene::ReleaseComponent(Component& c) {
  if (c.updateSlot >= 0) {
    updateList[static_cast<size_t>(c.updateSlot)] = nullptr;
    ++deadTickSlots;
  }
  if (c.lateUpdateSlot >= 0) {
    lateUpdateList[static_cast<size_t>(c.lateUpdateSlot)] = nullptr;
    ++deadTickSlots;
  }
  handles.Remove(c.handle);
}

void Scene::DestroyNow(SceneObject& object) {
  // Hooks first for the whole subtree while it is still intact, then release it.
  auto collect = [](SceneObject& top, std::vector<SceneObject*>& out) {
    out.clear();
    std::vector<SceneObject*> stack{&top};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      out.push_back(o);
      for (auto it = o->transform->children.rbegin(); it != o->transform->children.rend(); ++it)
        stack.push_back(&(*it)->GetSceneObject());
    }
  };
  // Two passes: OnDisable reaches the whole group before the first OnDestroy. Components that
  // never awoke get no OnDestroy. Setting destroyRequested first turns a Destroy call on one of
  // these objects from a hook into a no-op.
  auto runHooks = [](const std::vector<SceneObject*>& objects) {
    for (SceneObject* o : objects) {
      o->destroyRequested = true;
      for (size_t i = 0; i < o->components.size(); ++i) {
        Component& c = *o->components[i];
        if (c.activeAndEnabled) {
          c.activeAndEnabled = false;
          c.OnDisable();
        }
      }
    }
    for (SceneObject* o : objects)
      for (size_t i = 0; i < o->components.size(); ++i)
        if (o->components[i]->awoken) o->components[i]->OnDestroy();
  };
  std::vector<SceneObject*> subtree;
  collect(object, subtree);
  ++destroying;
  runHooks(subtree);
  // A hook may have made objects under the dying tree: they go with it, after their own hooks.
  std::vector<SceneObject*> now;
  // If a hook adds one object to a tree of three, the next collect finds four, runs the hooks of
  // the new one and collects again; the loop ends once the count stays at four.
  for (;;) {
    collect(object, now);
    if (now.size() == subtree.size()) break;  // the tree cannot lose members while it is dying
    std::vector<SceneObject*> fresh;
    for (SceneObject* o : now)
      if (std::find(subtree.begin(), subtree.end(), o) == subtree.end()) fresh.push_back(o);
    runHooks(fresh);
    subtree.insert(subtree.end(), fresh.begin(), fresh.end());
  }
  // The last collect is depth first with parents before children, which the reverse delete below
  // relies on.
  subtree = std::move(now);
  --destroying;

  Transform& t = *object.transform;
  if (t.parent) {
    auto& siblings = t.parent->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
  } else {
    RemoveFromRoots(t);
  }
  // All handles are withdrawn before the first delete, so a Ref read from a destructor gives null,
  // not a half-deleted object.
  for (SceneObject* o : subtree) {
    for (auto& c : o->components) ReleaseComponent(*c);
    handles.Remove(o->handle);
  }
  // Children are owned through their root; delete leaves first.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) delete *it;
}

void Scene::FlushDestroyed() {
  // Destroy hooks may request more destruction: keep going until the queue is empty.
  for (size_t i = 0; i < destroyQueue.size(); ++i) {
    Object* target = destroyQueue[i].Get();
    if (!target) continue;  // already gone with an ancestor
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
      DestroyNow(*object);
      continue;
    }
    auto* c = static_cast<Component*>(target);
    SceneObject& owner = *c->owner;
    if (c->activeAndEnabled) {
      c->activeAndEnabled = false;
      c->OnDisable();
    }
    if (c->awoken) c->OnDestroy();
    ReleaseComponent(*c);
    auto& list = owner.components;
    // Looked up only now, because the hooks above may have changed the list. Erasing the entry
    // deletes the component.
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
  }
  destroyQueue.clear();
  // Compacts only when gaps are both numerous and over a quarter of all slots: 300 gaps in 1000
  // slots qualify (1200 > 1000), 300 in 1500 do not.
  if (deadTickSlots > 256 && deadTickSlots * 4 > updateList.size() + lateUpdateList.size()) CompactTickLists();
}

// Works in place, since the write position never passes the read position. The order of ticks is
// kept, and each survivor's slot number is rewritten to match.
void Scene::CompactTickLists() {
  auto compact = [](std::vector<Component*>& list, bool late) {
    size_t out = 0;
    for (Component* c : list) {
      if (!c) continue;
      (late ? c->lateUpdateSlot : c->updateSlot) = static_cast<int32_t>(out);
      list[out++] = c;
    }
    list.resize(out);
  };
  compact(updateList, false);
  compact(lateUpdateList, true);
  deadTickSlots = 0;
}

void Scene::ScheduleTimer(Component& owner, float seconds, std::function<void()> fn) {
  if (owner.destroyRequested || InDestroyedTree(*owner.owner)) return;  // it could never run
  if (!owner.owner->activeInHierarchy) {
    ProgrammerError("WaitSeconds: '" + owner.owner->Name() + "' is inactive; the callback will not run");
    return;
  }
  // Negative delays count as zero. The frame number and the owner's epoch are stored so that
  // RunTimers can hold the timer back until a later frame and drop it if the epoch has changed
  // since.
  timers.push(Timer{time.time + static_cast<double>(std::max(seconds, 0.0f)), timerSeq++, time.frameCount,
                    Ref<Component>(&owner), owner.timerEpoch, std::move(fn)});
}

void Scene::RunStarts() {
  // Components that become ready during this pass start next frame.
  const size_t count = pendingStart.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = pendingStart[i].Get();
    if (!c) continue;
    c->pendingStart = false;
    // Its pendingStart flag is already cleared, so RefreshActive can queue it again. Once in a
    // tick list, a component keeps its slot while disabled and RunTicks passes over it.
    if (!c->activeAndEnabled || c->started) continue;  // picked up again when it is enabled
    c->started = true;
    if ((c->hooks & Component::kUpdate) && c->updateSlot < 0) {
      c->updateSlot = static_cast<int32_t>(updateList.size());
      updateList.push_back(c);
    }
    if ((c->hooks & Component::kLateUpdate) && c->lateUpdateSlot < 0) {
      c->lateUpdateSlot = static_cast<int32_t>(lateUpdateList.size());
      lateUpdateList.push_back(c);
    }
    c->Start();
  }
  pendingStart.erase(pendingStart.begin(), pendingStart.begin() + static_cast<std::ptrdiff_t>(count));
}

void Scene::RunTicks(std::vector<Component*>& list, bool late) {
  // New components join the list only in RunStarts, so its size is fixed during the walk.
  const size_t count = list.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = list[i];
    if (!c || !c->activeAndEnabled) continue;
    if (late) {
      c->LateUpdate();
    } else {
      c->Update();
    }
  }
}

bool Scene::InDestroyedTree(const SceneObject& object) {
  for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
    if (t->GetSceneObject().destroyRequested) return true;
  return false;
}

void Scene::RunTimers() {
  while (!timers.empty()) {
    const Timer& top = timers.top();
    // A zero delay is due at once but was made in this frame, so it waits for the next one.
    // Stopping here skips nothing: equal due times sort by seq, so whatever lies behind was made
    // later or is due later.
    if (top.due > time.time || top.frame >= time.frameCount) break;
    // Moved out and popped before the call, because fn may schedule timers and so rearrange the
    // queue. The move leaves due and seq intact, which are all that the queue's ordering reads.
    Timer timer = std::move(const_cast<Timer&>(top));
    timers.pop();
    Component* c = timer.owner.Get();
    // A timer that fails these checks is dropped, not postponed. Only the object's active state
    // counts: a disabled component on an active object still gets its callback.
    if (!c || c->destroyRequested || c->timerEpoch != timer.epoch || !c->owner->activeInHierarchy) continue;
    if (InDestroyedTree(*c->owner)) continue;  // requested this frame: as good as gone
    timer.fn();
  }
}

// The clock moves first, so the whole frame sees one time. Starts run before the ticks, which
// gives a component its first Update in the frame of its Start. Destruction comes last, so objects
// requested during the frame still exist in the Render phase.
void Scene::RunFrame(float deltaTime) {
  time.deltaTime = deltaTime;
  time.time += deltaTime;
  ++time.frameCount;
  if (platform) platform->BeginFrame();
  RunSystems(FramePhase::Input);
  RunSystems(FramePhase::Physics);
  RunStarts();
  RunTicks(updateList, false);
  RunSystems(FramePhase::Ticks);
  RunTimers();
  RunTicks(lateUpdateList, true);
  RunSystems(FramePhase::Tweens);
  RunSystems(FramePhase::Render);
  FlushDestroyed();
}

void Scene::RunSystems(FramePhase phase) {
  // By index: a system may be added while another runs (the first of a kind made on demand).
  for (size_t i = 0; i < systems.size(); ++i) systems[i]->OnFrame(phase);
}

}  // namespace engine
