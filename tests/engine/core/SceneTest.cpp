/*
 * Checks how a scene runs its objects: when hooks fire, when a requested destroy takes effect, how
 * activation passes through parents, in what order lookups answer, and how timed callbacks and
 * shared budgets end. Most tests attach small components that count or journal their hooks, drive
 * the scene with RunFrame, then compare counters, refs and journals. Together they pin down one
 * frame: pending starts, Update, due timers, LateUpdate, then removal of whatever was asked to be
 * destroyed. Raw pointers are used while the object is known to live; a Ref is held wherever a
 * test must see it go away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Transform.h"

namespace {

using engine::Component;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;
using engine::Transform;

constexpr float kDt = 1 / 60.f;

// Records every hook with its object name, in call order, into a shared journal.
struct Probe : Component {
  // Null means count without recording. A test that sets it must declare the vector before the
  // scene, because OnDestroy still writes to it while the scene is torn down.
  std::vector<std::string>* journal = nullptr;
  int starts = 0, updates = 0, lateUpdates = 0, enables = 0, disables = 0;
  // Latches: one Update arriving while starts is still 0 leaves it true for good, so a later check
  // catches a wrong order in an earlier frame.
  bool updatedBeforeStart = false;
  // Awake and the first OnEnable run inside AddComponent, before a test can set the journal, so on
  // an active object the first entry a journal receives is normally Start.
  void Note(const char* what) {
    if (journal) journal->push_back(GetSceneObject().Name() + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { ++enables; Note("OnEnable"); }
  void OnDisable() override { ++disables; Note("OnDisable"); }
  void Start() override { ++starts; Note("Start"); }
  void Update() override {
    if (starts == 0) updatedBeforeStart = true;
    ++updates;
    Note("Update");
  }
  void LateUpdate() override { ++lateUpdates; Note("LateUpdate"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Stateless types for lookups: the tests compare addresses, and the second type shows that a
// search passes over components of another type.
struct Marker : Component {};
struct OtherMarker : Component {};

// Destroying a parent takes its child along, but the request only queues the work: every ref stays
// valid until the end of the frame.
TEST(SceneLifetime, DestroyTakesEffectAtEndOfFrame) {
  Scene scene;
  SceneObject* parent = scene.CreateObject("P");
  SceneObject* child = scene.CreateObject("C", &parent->GetTransform());
  auto* probe = child->AddComponent<Probe>();
  Ref<SceneObject> parentRef(parent), childRef(child);
  Ref<Probe> probeRef(probe);

  bool seenDuringFrame = false;
  // Asks for the destroy from inside Update and looks around straight afterwards, which is the one
  // moment a too eager removal would show. The result goes out through a pointer, so the test can
  // read it after the frame.
  struct Killer : Component {
    SceneObject* victim = nullptr;
    bool* seen = nullptr;
    Ref<Probe> probe;
    void Update() override {
      if (!victim) return;
      GetScene().Destroy(victim);
      // Still reachable for the rest of this frame: by ref, by name, through its parent.
      *seen = probe && probe->GetSceneObject().Name() == "C" && GetScene().FindObject("P") != nullptr &&
              GetScene().FindObject("C") != nullptr && probe->GetSceneObject().IsDestroyRequested() == false;
      // Makes this a single request. Once the frame ends the victim is freed, and a second Update
      // would otherwise pass a dangling pointer.
      victim = nullptr;
    }
  };
  auto* killer = scene.CreateObject("K")->AddComponent<Killer>();
  killer->victim = parent;
  killer->seen = &seenDuringFrame;
  // The probe sits on C while the victim is P. That is how the check sees that the request marks
  // just the object named: C dies with its parent, yet its own IsDestroyRequested stays false.
  killer->probe = probe;

  scene.RunFrame(kDt);  // starts; killer destroys P during its tick
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(probeRef);
  EXPECT_EQ(probeRef.Get(), nullptr);
  EXPECT_EQ(scene.FindObject("P"), nullptr);
  EXPECT_EQ(scene.FindObject("C"), nullptr);
  // A count of one also shows that C was not promoted to a root when its parent went away.
  ASSERT_EQ(scene.Roots().size(), 1u);
  EXPECT_EQ(scene.Roots()[0]->GetSceneObject().Name(), "K");
}

TEST(SceneLifetime, DestroyBetweenFramesIsCarriedOutAtTheNextFrameEnd) {
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports hooks
  Scene scene;
  SceneObject* o = scene.CreateObject("A");
  auto* probe = o->AddComponent<Probe>();
  probe->journal = &journal;
  Ref<Probe> ref(probe);
  scene.RunFrame(kDt);
  scene.Destroy(o);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(o->IsDestroyRequested());
  // Drops the Start, Update and LateUpdate entries of the first frame, so that the comparison
  // below covers just the frame that removes the object.
  journal.clear();
  scene.RunFrame(kDt);
  EXPECT_FALSE(ref);
  // It still ticked in the frame whose end removed it, then was disabled and destroyed.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
}

TEST(SceneLifetime, DestroyedComponentRefReadsNullAndObjectStays) {
  Scene scene;
  SceneObject* o = scene.CreateObject("A");
  auto* probe = o->AddComponent<Probe>();
  auto* marker = o->AddComponent<Marker>();
  Ref<Probe> probeRef(probe);
  // A ref through the base type must go stale together with the one through the exact type, since
  // both name the same component.
  Ref<Component> baseRef(probe);
  Ref<Marker> markerRef(marker);
  scene.Destroy(probe);
  EXPECT_EQ(o->GetComponent<Probe>(), probe);  // found until the frame ends
  scene.RunFrame(kDt);
  EXPECT_FALSE(probeRef);
  EXPECT_FALSE(baseRef);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_TRUE(markerRef);
  EXPECT_EQ(o->Components().size(), 2u);  // transform and marker

  // A new object reusing the freed handle slot must not revive the old ref.
  auto* fresh = scene.CreateObject("B")->AddComponent<Probe>();
  EXPECT_FALSE(probeRef);
  EXPECT_NE(Ref<Probe>(fresh), probeRef);
}

// Hooks that change the tree while it is being taken down: whatever they add under a dying object
// dies with it, and nothing may leave it.
TEST(SceneLifetime, DestroyHooksCannotTearTheDyingTree) {
  // One hook makes a child under its dying object, another tries to carry a dying child away.
  struct Spawny : Component {
    // These point at refs local to the test, because the component that fills them is gone by the
    // time they are checked.
    Ref<SceneObject>* made = nullptr;
    Ref<Probe>* madeProbe = nullptr;
    void OnDestroy() override {
      SceneObject* o = GetScene().CreateObject("Late", &GetTransform());
      *made = o;
      *madeProbe = o->AddComponent<Probe>();
    }
  };
  struct Rescuer : Component {
    Transform* to = nullptr;
    // The new parent is alive and outside the dying tree, so the refusal can come only from the
    // state of the object being moved.
    void OnDestroy() override { GetTransform().SetParent(to); }
  };
  Scene scene;
  SceneObject* safe = scene.CreateObject("Safe");
  SceneObject* top = scene.CreateObject("Top");
  SceneObject* kid = scene.CreateObject("Kid", &top->GetTransform());
  Ref<SceneObject> made;
  Ref<Probe> madeProbe;
  auto* spawny = top->AddComponent<Spawny>();
  spawny->made = &made;
  spawny->madeProbe = &madeProbe;
  kid->AddComponent<Rescuer>()->to = &safe->GetTransform();
  Ref<SceneObject> kidRef(kid);
  // Must be in place before RunFrame, where the refused SetParent reports its error. Without a
  // trap, a debug or sanitizer build would stop there.
  engine::ProgrammerErrorTrap trap;
  scene.Destroy(top);
  scene.RunFrame(kDt);
  EXPECT_FALSE(kidRef);
  EXPECT_TRUE(trap.Caught("is being destroyed"));
  EXPECT_EQ(safe->GetTransform().ChildCount(), 0u);
  EXPECT_FALSE(made);
  EXPECT_FALSE(madeProbe);
  ASSERT_EQ(scene.Roots().size(), 1u);
  EXPECT_EQ(scene.Handles().LiveCount(), 2u);  // Safe and its transform: nothing left behind
}

TEST(SceneLifetime, AChildMovedAwayBeforeTheFrameEndsSurvivesItsParent) {
  Scene scene;
  SceneObject* top = scene.CreateObject("Top");
  SceneObject* kid = scene.CreateObject("Kid", &top->GetTransform());
  scene.Destroy(top);
  // What dies is settled at the end of the frame from the tree as it stands then, not when Destroy
  // is called. Kid has become a root by that time, so Top goes alone.
  kid->GetTransform().SetParent(nullptr);
  Ref<SceneObject> kidRef(kid);
  scene.RunFrame(kDt);
  EXPECT_TRUE(kidRef);
  EXPECT_EQ(scene.FindObject("Top"), nullptr);
}

TEST(SceneLifetime, DestroyingTheTransformAloneIsRefused) {
  Scene scene;
  SceneObject* o = scene.CreateObject("A");
  engine::ProgrammerErrorTrap trap;
  // The request is reported and dropped: the frame that follows leaves the object in place, still
  // findable by name.
  scene.Destroy(&o->GetTransform());
  scene.RunFrame(kDt);
  EXPECT_TRUE(trap.Caught("cannot be destroyed alone"));
  EXPECT_EQ(scene.FindObject("A"), o);
}

// Three probes, one for each way to be ready or not: A is active and enabled, B sits on an
// inactive object, C is disabled itself. B and C must get their start later, once, when that
// changes.
TEST(SceneStart, StartOnceBeforeFirstUpdateOnlyWhenActiveAndEnabled) {
  std::vector<std::string> journal;  // outlives the scene, whose teardown still reports hooks
  Scene scene;
  SceneObject* a = scene.CreateObject("A");
  auto* pa = a->AddComponent<Probe>();
  pa->journal = &journal;
  EXPECT_EQ(pa->enables, 1);  // set-up and enable at once, start only with the frame
  EXPECT_EQ(pa->starts, 0);
  SceneObject* b = scene.CreateObject("B");
  b->SetActive(false);
  auto* pb = b->AddComponent<Probe>();
  SceneObject* c = scene.CreateObject("C");
  auto* pc = c->AddComponent<Probe>();
  pc->SetEnabled(false);

  // B was added to an object already inactive, so it had no enable at all. C was enabled on being
  // added and then switched off, hence one of each.
  EXPECT_EQ(pb->enables, 0);
  EXPECT_EQ(pc->enables, 1);
  EXPECT_EQ(pc->disables, 1);
  for (int i = 0; i < 3; ++i) scene.RunFrame(kDt);
  EXPECT_EQ(pa->starts, 1);
  EXPECT_EQ(pa->updates, 3);
  EXPECT_EQ(pa->lateUpdates, 3);
  // An assert and not an expect, since the next lines index the journal and would read past its
  // end if it were shorter.
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[0], "A:Start");
  EXPECT_EQ(journal[1], "A:Update");
  EXPECT_EQ(pb->starts + pb->updates, 0);
  EXPECT_EQ(pc->starts + pc->updates, 0);

  b->SetActive(true);
  pc->SetEnabled(true);
  EXPECT_EQ(pb->starts, 0);  // start waits for the frame
  scene.RunFrame(kDt);
  EXPECT_EQ(pb->starts, 1);
  EXPECT_EQ(pc->starts, 1);
  EXPECT_EQ(pb->updates, 1);
  EXPECT_FALSE(pb->updatedBeforeStart);
  EXPECT_FALSE(pc->updatedBeforeStart);

  // Off and on again: no second start; no ticks while off.
  b->SetActive(false);
  scene.RunFrame(kDt);
  EXPECT_EQ(pb->updates, 1);
  b->SetActive(true);
  scene.RunFrame(kDt);
  EXPECT_EQ(pb->starts, 1);
  // Two updates: one from the frame after the first activation and one from the last frame. The
  // frame run while B was off added none.
  EXPECT_EQ(pb->updates, 2);
}

// Flipping the flag several times before a frame must not queue several starts. The frame run
// while disabled counts for nothing, so two updates come from the last two frames.
TEST(SceneStart, DisabledBeforeItsStartWaitsUntilEnabled) {
  Scene scene;
  auto* p = scene.CreateObject("A")->AddComponent<Probe>();
  p->SetEnabled(false);
  scene.RunFrame(kDt);
  EXPECT_EQ(p->starts, 0);
  p->SetEnabled(true);
  p->SetEnabled(false);
  p->SetEnabled(true);
  scene.RunFrame(kDt);
  scene.RunFrame(kDt);
  EXPECT_EQ(p->starts, 1);
  EXPECT_EQ(p->updates, 2);
}

TEST(SceneStart, ComponentsCreatedDuringATickStartNextFrameBeforeTheirFirstTick) {
  Scene scene;
  struct Spawner : Component {
    Probe* made = nullptr;
    int frame = 0;
    void Update() override {
      // Creates its probe in the middle of the first frame's Update pass, where a loop that picked
      // up newcomers as it went would tick the probe before its start.
      if (++frame == 1) made = GetScene().CreateObject("New")->AddComponent<Probe>();
    }
  };
  auto* spawner = scene.CreateObject("S")->AddComponent<Spawner>();
  scene.RunFrame(kDt);
  ASSERT_NE(spawner->made, nullptr);
  Probe* made = spawner->made;
  EXPECT_EQ(made->enables, 1);  // set-up runs at once
  EXPECT_EQ(made->starts, 0);
  EXPECT_EQ(made->updates, 0);
  EXPECT_EQ(made->lateUpdates, 0);  // not even the late tick of the frame it was made in
  scene.RunFrame(kDt);
  EXPECT_EQ(made->starts, 1);
  EXPECT_EQ(made->updates, 1);
  EXPECT_FALSE(made->updatedBeforeStart);
}

// Hooks follow the combined state, which is the component's flag, its object's flag and those of
// all ancestors. They fire when that combination changes, not whenever a single flag does.
TEST(SceneActive, EnableAndDisableFollowActivationThroughParents) {
  Scene scene;
  SceneObject* root = scene.CreateObject("Root");
  SceneObject* mid = scene.CreateObject("Mid", &root->GetTransform());
  SceneObject* leaf = scene.CreateObject("Leaf", &mid->GetTransform());
  auto* pm = mid->AddComponent<Probe>();
  auto* pl = leaf->AddComponent<Probe>();
  EXPECT_EQ(pm->enables, 1);
  EXPECT_EQ(pl->enables, 1);

  root->SetActive(false);
  EXPECT_EQ(pm->disables, 1);
  EXPECT_EQ(pl->disables, 1);
  EXPECT_FALSE(leaf->ActiveInHierarchy());
  EXPECT_TRUE(leaf->ActiveSelf());

  // The leaf's own flag off while its parent is off: no further hooks; on again: still off.
  leaf->SetActive(false);
  // Root's return enables Mid again, bringing pm to 2 enables. Leaf's own flag is still off, so pl
  // stays at 1 until the flag is set.
  root->SetActive(true);
  EXPECT_EQ(pm->enables, 2);
  EXPECT_EQ(pl->enables, 1);
  EXPECT_EQ(pl->disables, 1);
  EXPECT_FALSE(pl->IsActiveAndEnabled());
  leaf->SetActive(true);
  EXPECT_EQ(pl->enables, 2);

  // A disabled component gets no enable when its object activates.
  pl->SetEnabled(false);
  EXPECT_EQ(pl->disables, 2);
  // Mid going off and on gives pm its second disable and third enable. The disabled pl is not
  // active either way and hears nothing.
  mid->SetActive(false);
  mid->SetActive(true);
  EXPECT_EQ(pl->enables, 2);
  EXPECT_EQ(pl->disables, 2);

  // Reparenting under an inactive object deactivates in the hierarchy.
  pl->SetEnabled(true);
  SceneObject* off = scene.CreateObject("Off");
  off->SetActive(false);
  // The move alone fires the disable hooks, with no SetActive on Mid or Leaf: pm and pl each go
  // from 2 disables to 3.
  mid->GetTransform().SetParent(&off->GetTransform());
  EXPECT_FALSE(pm->IsActiveAndEnabled());
  EXPECT_FALSE(pl->IsActiveAndEnabled());
  EXPECT_EQ(pm->disables, 3);
  EXPECT_EQ(pl->disables, 3);
}

// Scene order is depth first: an object's own components in the order they were added, then its
// children by sibling index.
TEST(SceneLookup, DescendantsInSceneOrder) {
  Scene scene;
  // R(a) -> [X(b) -> [Y(c)], Z(d, inactive) -> [W(e)]], V(f)
  SceneObject* r = scene.CreateObject("R");
  SceneObject* x = scene.CreateObject("X", &r->GetTransform());
  SceneObject* y = scene.CreateObject("Y", &x->GetTransform());
  SceneObject* z = scene.CreateObject("Z", &r->GetTransform());
  SceneObject* w = scene.CreateObject("W", &z->GetTransform());
  SceneObject* v = scene.CreateObject("V", &r->GetTransform());
  z->SetActive(false);
  std::vector<Marker*> expectAll;
  for (SceneObject* o : {r, x, y, z, w, v}) expectAll.push_back(o->AddComponent<Marker>());
  y->AddComponent<OtherMarker>();
  // A second marker on X comes right after X's first, before X's children.
  Marker* x2 = x->AddComponent<Marker>();
  // Position 2 because R's marker is at 0 and X's first at 1; Y's moves on to 3.
  expectAll.insert(expectAll.begin() + 2, x2);

  EXPECT_EQ(r->GetComponentsInChildren<Marker>(true), expectAll);
  std::vector<Marker*> expectActive = expectAll;
  // Z is inactive itself and W is inactive through its parent, so a search for active ones leaves
  // out both.
  std::erase(expectActive, z->GetComponent<Marker>());
  std::erase(expectActive, w->GetComponent<Marker>());
  EXPECT_EQ(r->GetComponentsInChildren<Marker>(false), expectActive);
  // The object searched from gets no exception: starting at inactive Z yields nothing, not even
  // its own marker.
  EXPECT_EQ(z->GetComponentsInChildren<Marker>(false), std::vector<Marker*>{});
  EXPECT_EQ(z->GetComponentInChildren<Marker>(true), z->GetComponent<Marker>());
  EXPECT_EQ(r->GetComponentInChildren<OtherMarker>(), y->GetComponent<OtherMarker>());
  EXPECT_EQ(w->GetComponentInParent<Marker>(false), r->GetComponent<Marker>());  // skips inactive W and Z
  EXPECT_EQ(w->GetComponentInParent<Marker>(true), w->GetComponent<Marker>());
  EXPECT_EQ(scene.FindComponents<Marker>(true), expectAll);

  // Sibling order changes scene order.
  v->GetTransform().SetSiblingIndex(0);
  auto reordered = r->GetComponentsInChildren<Marker>(true);
  // V now precedes X among R's children, so its marker follows R's directly and moves from last
  // place to index 1.
  EXPECT_EQ(reordered[1], v->GetComponent<Marker>());
}

// ---- timed callbacks ----

struct Driver : Component {};

TEST(SceneTimers, NeverInsideTheCallAndZeroSecondsWaitsForTheNextFrame) {
  Scene scene;
  auto* d = scene.CreateObject("D")->AddComponent<Driver>();
  int runs = 0;
  d->WaitSeconds(0, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  scene.RunFrame(kDt);
  EXPECT_EQ(runs, 1);
  scene.RunFrame(kDt);
  EXPECT_EQ(runs, 1);  // once only
  // A callback that has run is removed from the list and not merely marked as done.
  EXPECT_EQ(scene.PendingTimerCount(), 0u);
}

// Timers run between Update and LateUpdate, so one set in Update could fall due in the same frame.
// It must not: the one set in frame 1 runs in frame 2, and the one it sets in turn runs in frame
// 3.
TEST(SceneTimers, ZeroSecondsScheduledDuringAFrameRunsNextFrameAfterTicks) {
  std::vector<std::string> order;
  Scene scene;
  struct Scheduler : Component {
    std::vector<std::string>* order = nullptr;
    int frame = 0;
    void Update() override {
      ++frame;
      order->push_back("Update" + std::to_string(frame));
      if (frame == 1) {
        WaitSeconds(0, [this] {
          order->push_back("timer" + std::to_string(frame));
          // A callback that schedules again waits for another frame.
          WaitSeconds(0, [this] { order->push_back("again" + std::to_string(frame)); });
        });
      }
    }
    void LateUpdate() override { order->push_back("Late" + std::to_string(frame)); }
  };
  auto* s = scene.CreateObject("S")->AddComponent<Scheduler>();
  // Has to be set before the first frame, because Update writes through the pointer without
  // checking it.
  s->order = &order;
  for (int i = 0; i < 3; ++i) scene.RunFrame(kDt);
  EXPECT_EQ(order, (std::vector<std::string>{"Update1", "Late1", "Update2", "timer2", "Late2", "Update3", "again3",
                                             "Late3"}));
}

// The frames bring game time to 0.05, 0.10, 0.40 and 0.50. A callback runs in the frame that
// reaches its delay, not in the one after, so the first runs at 0.10 and the other two at 0.50.
TEST(SceneTimers, RunWhenGameTimeReachesTheDelayInDueOrder) {
  Scene scene;
  auto* d = scene.CreateObject("D")->AddComponent<Driver>();
  std::vector<int> ran;
  d->WaitSeconds(0.5f, [&] { ran.push_back(2); });
  d->WaitSeconds(0.1f, [&] { ran.push_back(1); });
  d->WaitSeconds(0.5f, [&] { ran.push_back(3); });  // same due time: scheduling order
  scene.RunFrame(0.05f);
  EXPECT_TRUE(ran.empty());
  scene.RunFrame(0.05f);
  EXPECT_EQ(ran, std::vector<int>{1});
  scene.RunFrame(0.3f);
  EXPECT_EQ(ran, std::vector<int>{1});
  scene.RunFrame(0.1f);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(SceneTimers, StopWithTheirComponentsObject) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and get all they
    // act on as arguments.
    void (*act)(Scene&, SceneObject& parent, SceneObject& self, Component& driver);
    bool runs;
  };
  const Case cases[] = {
      {"object deactivated", [](Scene&, SceneObject&, SceneObject& o, Component&) { o.SetActive(false); }, false},
      {"parent deactivated", [](Scene&, SceneObject& p, SceneObject&, Component&) { p.SetActive(false); }, false},
      {"deactivated and reactivated",
       [](Scene&, SceneObject&, SceneObject& o, Component&) {
         // Off and on again with no frame between. The callback is still lost, so it is dropped at
         // deactivation and not by a look at the object's state when it falls due.
         o.SetActive(false);
         o.SetActive(true);
       },
       false},
      {"object destroyed", [](Scene& s, SceneObject&, SceneObject& o, Component&) { s.Destroy(&o); }, false},
      {"parent destroyed", [](Scene& s, SceneObject& p, SceneObject&, Component&) { s.Destroy(&p); }, false},
      {"component destroyed", [](Scene& s, SceneObject&, SceneObject&, Component& c) { s.Destroy(&c); }, false},
      {"nothing happens", [](Scene&, SceneObject&, SceneObject&, Component&) {}, true},
  };
  for (const auto& tc : cases) {
    // Each case acts either between frames or from a tick of the very frame in which the callback
    // falls due. The second is the tighter one, as the timers run right after the ticks.
    for (bool sameFrame : {false, true}) {
      SCOPED_TRACE(std::string(tc.name) + (sameFrame ? " (in the frame it is due)" : ""));
      Scene scene;
      SceneObject* parent = scene.CreateObject("P");
      SceneObject* self = scene.CreateObject("O", &parent->GetTransform());
      auto* d = self->AddComponent<Driver>();
      int runs = 0;
      d->WaitSeconds(0.1f, [&] { ++runs; });
      scene.RunFrame(0.05f);
      if (sameFrame) {
        // Act from a tick of the frame in which the callback falls due, before the timers run.
        struct Actor : Component {
          // Empty during the actor's first frame, then filled by the test. It is cleared after one
          // call, since the objects it refers to may be gone by the next frame.
          std::function<void()> fn;
          void Update() override {
            if (fn) fn();
            fn = nullptr;
          }
        };
        auto* actor = scene.CreateObject("Actor")->AddComponent<Actor>();
        // Brings game time to 0.06, so the next step of 0.05 passes the delay of 0.1 and the
        // actor's Update comes just ahead of the due callback.
        scene.RunFrame(0.01f);  // actor starts
        actor->fn = [&] { tc.act(scene, *parent, *self, *d); };
      } else {
        tc.act(scene, *parent, *self, *d);
      }
      for (int i = 0; i < 4; ++i) scene.RunFrame(0.05f);
      // In the destroy cases the callback falls due before the end of the frame that removes its
      // owner. A count of 0 therefore means the request itself stops it, without waiting for the
      // removal.
      EXPECT_EQ(runs, tc.runs ? 1 : 0);
    }
  }
}

TEST(SceneTimers, SchedulingOnAnInactiveObjectIsAnErrorAndNeverRuns) {
  Scene scene;
  SceneObject* o = scene.CreateObject("Sleeper");
  auto* d = o->AddComponent<Driver>();
  o->SetActive(false);
  engine::ProgrammerErrorTrap trap;
  int runs = 0;
  d->WaitSeconds(0, [&] { ++runs; });
  EXPECT_TRUE(trap.Caught("Sleeper"));
  // Waking the object later does not bring the callback back: it was turned away when it was
  // scheduled, not put on hold.
  o->SetActive(true);
  scene.RunFrame(kDt);
  EXPECT_EQ(runs, 0);
}

TEST(SceneTimers, ADisabledComponentStillDrivesItsCallback) {
  // Only the object leaving the active hierarchy stops a callback, not the component's own flag.
  Scene scene;
  auto* d = scene.CreateObject("D")->AddComponent<Driver>();
  int runs = 0;
  d->WaitSeconds(0, [&] { ++runs; });
  d->SetEnabled(false);
  scene.RunFrame(kDt);
  EXPECT_EQ(runs, 1);
}

}  // namespace

namespace {

// A share gives its units back however it ends (destroyed, moved over, given), and a pool outlives
// the scene while a share still holds it.
TEST(SceneBudget, SharesTakeWithinTheCapacityAndGiveBackOnEveryEnd) {
  std::shared_ptr<engine::BudgetPool> kept;
  // Declared outside the block, as is the kept pool, so that both are still there after the scene
  // has been destroyed.
  engine::BudgetShare outliving;
  {
    engine::Scene scene;
    auto pool = scene.Budget("things", 10);
    EXPECT_EQ(scene.Budget("things", 99), pool);  // the first request set the capacity
    EXPECT_EQ(pool->capacity, 10u);
    // Looking a budget up does not create it; an unknown name gives null.
    EXPECT_EQ(scene.FindBudget("others"), nullptr);
    engine::BudgetShare a(pool), b(pool);
    // With a capacity of 10, a holds 6, so b's request for 5 would make 11 and is refused whole.
    // TakeUpTo then grants the 4 that are left, which shows that the refused call kept nothing.
    EXPECT_TRUE(a.Take(6));
    EXPECT_FALSE(b.Take(5));  // all or nothing
    EXPECT_EQ(pool->refused, 1u);
    EXPECT_EQ(b.TakeUpTo(5), 4u);
    EXPECT_EQ(pool->used, 10u);
    b.Give(1);
    EXPECT_EQ(pool->used, 9u);
    {
      // Moving hands over the 6 units without touching the pool, so used stays at 9. They go back
      // when this share leaves the block, which brings used to 3.
      engine::BudgetShare moved(std::move(a));
      EXPECT_EQ(a.Held(), 0u);
      EXPECT_EQ(pool->used, 9u);
    }
    EXPECT_EQ(pool->used, 3u);
    engine::BudgetShare c(pool);
    c.Take(2);
    b = std::move(c);  // b's own 3 go back, c's 2 come over
    EXPECT_EQ(pool->used, 2u);
    kept = pool;
    // The last 2 units move out of the scene's block. The shares left behind are empty, so their
    // destruction gives nothing back and the pool still counts 2 afterwards.
    outliving = std::move(b);
  }
  EXPECT_EQ(kept->used, 2u);
  outliving.GiveAll();
  EXPECT_EQ(kept->used, 0u);
  engine::BudgetShare none;
  EXPECT_TRUE(none.Take(1000));  // no pool: nothing to hold against
}

}  // namespace
