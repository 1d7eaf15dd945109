/*
 * Exercises the window manager through a headless game: opening and closing windows, close
 * callbacks, window queues and button binding, then the level window's progress bars, the
 * overlay's label clearing and the text setters of the window base. WindFixture sets up the
 * services first, and a test then calls Boot or BootTraced to build a manager from a JSON
 * template. Traced windows write their refreshes, and Note callbacks their names, into one shared
 * list, so a test can compare the exact order of events. Windows that close with an animation hand
 * the completion to the test, which decides when it runs. The last test needs none of this and
 * works on a bare scene.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/assets/ResourceStore.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiInput.h"
#include "game/level/LevelSys.h"
#include "game/root/GameApp.h"
#include "game/root/GameRoot.h"
#include "game/shell/ResSvc.h"
#include "game/ui/DynamicWind.h"
#include "game/ui/FailWind.h"
#include "game/ui/LevelWind.h"
#include "game/ui/SetupWind.h"
#include "game/ui/StartWind.h"
#include "game/ui/UiWindows.h"
#include "game/ui/WinWind.h"
#include "game/ui/WindMgr.h"
#include "tests/game/TempFolder.h"
#include "tests/game/ui/ProgressBars.h"

namespace wmtest {

// Windows that record their refreshes and what happens to them, in one shared trace.
class Traced : public game::WindowBase {
 public:
  // Null until Boot attaches it after InitMgr, so a refresh before that point is counted in
  // updates but leaves no entry in the list.
  std::vector<std::string>* trace = nullptr;
  int updates = 0;
  void UpdateWind() override {
    ++updates;
    // The entry carries the scene object's name, not the class name: window A gives "A.update",
    // while the Animated window sits on an object named "Anim" and gives "Anim.update".
    if (trace) trace->push_back(GetSceneObject().Name() + ".update");
  }
};
// The manager finds windows by their exact class, so three otherwise identical windows need three
// types.
class A : public Traced {};
class B : public Traced {};
class C : public Traced {};
// Animates its close: done runs when the test says so.
class Animated : public Traced {
 public:
  // Empty until a close with animation reaches CloseAni; calling it finishes that close.
  std::function<void()> pendingDone;
  // Keeps done instead of running it, which holds the window in the state between the close
  // request and its completion.
  void CloseAni(std::function<void()> done) override { pendingDone = std::move(done); }
};
// Neither registered as a component nor named in a template, so looking it up takes the manager's
// not-found path.
class Missing : public game::WindowBase {};
// Opens the protected widget setters to the test.
class Setters : public game::WindowBase {
 public:
  using WindowBase::SetActive;
  using WindowBase::SetText;
};

}  // namespace wmtest

namespace {

using game::WindMgr;
using game::WindQueueElem;
using game::WindType;

// The start scene's user-interface part: a canvas whose children are the windows.
constexpr const char* kStartUi = R"({"name":"GameRoot","components":[{"type":"WindMgr","UIParent":"UIRoot"}],"children":[
  {"name":"UIRoot","components":[{"type":"Canvas"}],"children":[
    {"name":"StartWind","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
        {"type":"StartWind","txtLevel":"txtLevel","txtCoin":"txtCoin"}],
     "children":[{"name":"txtLevel","components":[{"type":"RectTransform"},{"type":"Text"}]},
                 {"name":"txtCoin","components":[{"type":"RectTransform"},{"type":"Text"}]},
                 {"name":"btnSetup","components":[{"type":"RectTransform","anchoredPosition":[0,-600],"sizeDelta":[300,120]},
                    {"type":"Image"},{"type":"Button","onClick":"ClickBtnSetup"}]}]},
    {"name":"LevelWind","active":false,"components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},
        {"type":"LevelWind","ProgressTF":"Progress","txtLevel":"txtLevel"}],
     "children":[{"name":"txtLevel","components":[{"type":"RectTransform"},{"type":"Text"}]},
                 {"name":"Progress","components":[{"type":"RectTransform","anchorMin":[0.5,1],"anchorMax":[0.5,1],"sizeDelta":[600,40]},
                                                   {"type":"HorizontalLayoutGroup"}],
                  "children":[
                    {"name":"Blue","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],"sizeDelta":[150,0]},{"type":"Image"}]},
                    {"name":"Green","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],"sizeDelta":[150,0]},{"type":"Image"}]},
                    {"name":"Red","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],"sizeDelta":[150,0]},{"type":"Image"}]},
                    {"name":"Yellow","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[0,1],"pivot":[0,0.5],"sizeDelta":[150,0]},{"type":"Image"}]}]}]},
    {"name":"WinWind","components":[{"type":"RectTransform"},{"type":"WinWind"}]},
    {"name":"FailWind","components":[{"type":"RectTransform"},{"type":"FailWind"}]},
    {"name":"SetupWind","components":[{"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"sizeDelta":[0,0]},{"type":"SetupWind"}],
     "children":[{"name":"btnClose","components":[{"type":"RectTransform","sizeDelta":[100,100]},{"type":"Image"},{"type":"Button","onClick":"ClickBtnClose"}]}]},
    {"name":"DynamicWind","active":false,"components":[{"type":"RectTransform"},{"type":"DynamicWind","ContentTF":"Content"}],
     "children":[{"name":"Content","components":[{"type":"RectTransform"}]}]}
  ]}]})";

// The services beside the windows: the windows read the save, the resources, the sounds and the
// level system through the game's registry.
constexpr const char* kServices = R"({"name":"Services","components":[{"type":"SaveSvc"},{"type":"ResSvc"},{"type":"AudioSvc"},
  {"type":"LevelSys","Level":"Level","PlayerMaterialSettings":"ResCfgs/PlayerMaterialSettings",
   "BuildingSetting":"ResCfgs/BuildingSettings","WarriorSkinSettings":"ResCfgs/WarriorSkinSettings",
   "WarriorSettings":"ResCfgs/WarriorSettings","LevelSetting":"ResCfgs/level/LevelSetting"}],
 "children":[{"name":"Level","components":[{"type":"Level","LevelTF":"LevelTF"}],"children":[{"name":"LevelTF"}]}]})";

// A game's runtime with the services of kServices and no start scene: each test boots a window
// manager of its own.
struct WindFixture {
  // Declaration order matters from here on: the platform is built from this folder's path and the
  // app from the platform, and members are initialised in the order they are declared.
  testutil::TempFolder folder;
  engine::HeadlessPlatform platform{folder.Path(), 1080, 1920};
  game::GameApp app{platform};
  // These three references point into app, so they must stay declared after it.
  engine::ComponentRegistry& registry = app.MutableRegistry();
  engine::ResourceStore& store = app.GetStore();
  engine::Scene& scene = app.GetScene();
  // Windows keep the address of this list and Note's callbacks keep the address of the fixture, so
  // a fixture must stay where it was created while they are in use.
  std::vector<std::string> trace;
  // Null until Boot succeeds; a further Boot makes it point to the newer manager.
  WindMgr* mgr = nullptr;

  // Templates name components by these strings, so the test windows are registered before any test
  // can boot a template that uses them.
  WindFixture() {
    registry.Register<wmtest::A>("A");
    registry.Register<wmtest::B>("B");
    registry.Register<wmtest::C>("C");
    registry.Register<wmtest::Animated>("Animated");
    auto services = engine::ParseTemplate(engine::Json::parse(kServices), "mem/Services", store);
    // An ASSERT macro returns from the function it stands in, which a constructor does not allow,
    // so EXPECT is used here.
    EXPECT_TRUE(services);
    engine::SceneObject* root = services->Instantiate(scene);
    // Both services get the fixture's own store by hand, before the root is published.
    root->GetComponent<game::ResSvc>()->SetStore(store);
    root->GetComponent<game::LevelSys>()->SetStore(store);
    game::GameRoot::Publish(*root);
  }

  // Builds the scene objects, makes their manager the current one, and initialises it, in that
  // order. Returns null if the template cannot be parsed, so callers can assert on the result. It
  // may be called again within one test: objects of the earlier call stay in the scene unless the
  // test destroys them.
  engine::SceneObject* Boot(const char* json) {
    auto t = engine::ParseTemplate(engine::Json::parse(json), "mem/StartScene", store);
    if (!t) return nullptr;
    engine::SceneObject* root = t->Instantiate(scene);
    mgr = root->GetComponent<WindMgr>();
    // The manager is entered in the game's context before InitMgr runs, so it can already be
    // reached there during initialisation.
    app.Context().WindMgr = mgr;
    mgr->InitMgr();
    // The cast gives null for the game's real windows, which are skipped; just the traced test
    // windows get the list.
    for (const auto& w : mgr->Windows())
      if (auto* traced = dynamic_cast<wmtest::Traced*>(w.Get())) traced->trace = &trace;
    return root;
  }
  // A manager over three traced windows A, B, C (all closed) and an animated one.
  void BootTraced() {
    Boot(R"({"name":"Root","components":[{"type":"WindMgr","UIParent":"UI"}],"children":[{"name":"UI","children":[
      {"name":"A","components":[{"type":"A"}]},{"name":"B","components":[{"type":"B"}]},
      {"name":"C","components":[{"type":"C"}]},{"name":"Anim","components":[{"type":"Animated"}]}]}]})");
  }
  template <class T>
  T& Wind() {
    // Dereferences the lookup without a check, so it is meant for windows the current manager has.
    // Tests of absent windows call GetWind and compare with null.
    return *mgr->GetWind<T>();
  }
  // The returned action owns its copy of the text and appends it on every run, so a callback that
  // ran twice would show as two entries.
  engine::Action Note(std::string what) {
    return engine::Action([this, what] { trace.push_back(what); });
  }
};

// The template leaves StartWind active and marks DynamicWind inactive, the reverse of what is
// expected here, so the states must come from InitMgr and not from the template.
TEST(WindMgr, RegistrationLeavesOnlyTheOverlayOpenAndRefreshesNothing) {
  WindFixture f;
  ASSERT_TRUE(f.Boot(kStartUi));
  EXPECT_TRUE(f.Wind<game::DynamicWind>().IsOpen());
  for (game::WindowBase* w : std::vector<game::WindowBase*>{&f.Wind<game::StartWind>(), &f.Wind<game::LevelWind>(),
                                                            &f.Wind<game::WinWind>(), &f.Wind<game::FailWind>(),
                                                            &f.Wind<game::SetupWind>()})
    EXPECT_FALSE(w->IsOpen()) << w->GetSceneObject().Name();
  EXPECT_EQ(f.mgr->Windows().size(), 6u);
  EXPECT_EQ(f.mgr->GetWind<wmtest::Missing>(), nullptr);
  EXPECT_EQ(f.mgr->GetWind<game::WindowBase>(), nullptr) << "keyed by the exact class";

  f.BootTraced();  // a second manager, over traced windows
  // The counters are checked and not the trace, because the trace is attached after InitMgr and
  // would miss a refresh made during it. The static cast holds since every window in this template
  // derives from Traced.
  for (const auto& w : f.mgr->Windows()) EXPECT_EQ(static_cast<wmtest::Traced*>(w.Get())->updates, 0);
}

TEST(WindMgr, OpeningRefreshesOnceAndOpeningAnOpenWindowDoesNothing) {
  WindFixture f;
  f.BootTraced();
  auto& a = f.Wind<wmtest::A>();
  f.mgr->OpenWind<wmtest::A>(false);
  EXPECT_TRUE(a.IsOpen());
  EXPECT_EQ(a.updates, 1);
  f.mgr->OpenWind<wmtest::A>(false);
  EXPECT_EQ(a.updates, 1);
  // Closing a closed window fires nothing, even with callbacks waiting on it.
  f.mgr->OpenWind<wmtest::B>(f.Note("b closed"), false);
  f.mgr->CloseWind<wmtest::B>(false);
  f.mgr->CloseWind<wmtest::B>(false);
  // Counting one text ignores the refresh entries that opening A and B put in the same list.
  EXPECT_EQ(std::count(f.trace.begin(), f.trace.end(), "b closed"), 1);
}

TEST(WindMgr, CloseCallbackRunsOnceAfterTheWindowIsDeactivated) {
  WindFixture f;
  f.BootTraced();
  auto& a = f.Wind<wmtest::A>();
  // Set inside the callback, because the order of deactivation and callback can no longer be told
  // once CloseWind has returned.
  bool sawClosed = false;
  int runs = 0;
  f.mgr->OpenWind<wmtest::A>(false);
  // Added although the window is already open.
  f.mgr->OpenWind<wmtest::A>(engine::Action([&] {
                               ++runs;
                               sawClosed = !a.GetSceneObject().ActiveSelf();
                             }),
                             false);
  // Opening an open window still adds the callback but does not refresh it again.
  EXPECT_EQ(a.updates, 1);
  f.mgr->CloseWind<wmtest::A>(false);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(sawClosed);
  // A second round without a new callback shows that the first close emptied the event: runs stays
  // at 1.
  f.mgr->OpenWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::A>(false);
  EXPECT_EQ(runs, 1);

  // Remove drops a callback; Clear drops them all without running them.
  const auto note = f.Note("x");
  // The action is kept in a variable so that the very one that was added can be handed to
  // RemoveWindCloseEvent.
  a.AddWindCloseEvent(note);
  a.AddWindCloseEvent(f.Note("y"));
  a.RemoveWindCloseEvent(note);
  f.mgr->OpenWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::A>(false);
  // Opening wrote "A.update" before the close, so "y" as the last entry shows that the remaining
  // callback still ran.
  EXPECT_EQ(f.trace.back(), "y");
  EXPECT_EQ(std::count(f.trace.begin(), f.trace.end(), "x"), 0);
  a.AddWindCloseEvent(f.Note("z"));
  a.ClearWindCloseEvent();
  f.mgr->OpenWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::A>(false);
  EXPECT_EQ(std::count(f.trace.begin(), f.trace.end(), "z"), 0);
}

TEST(WindMgr, CloseCallbacksThatOpenWindows) {
  WindFixture f;
  f.BootTraced();
  auto& a = f.Wind<wmtest::A>();
  auto& b = f.Wind<wmtest::B>();
  // The callback opens another window while CloseWind for A is still under way.
  f.mgr->OpenWind<wmtest::A>(engine::Action([&] { f.mgr->OpenWind<wmtest::B>(false); }), false);
  f.mgr->CloseWind<wmtest::A>(false);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_TRUE(b.IsOpen());

  // Re-opening the same window from its close callback leaves it open; a callback added during the
  // re-opening is emptied with the rest.
  int lateRuns = 0;
  // B is already open through A's callback, so this call merely adds a callback to it.
  f.mgr->OpenWind<wmtest::B>(engine::Action([&] {
                               f.mgr->OpenWind<wmtest::B>(engine::Action([&] { ++lateRuns; }), false);
                             }),
                             false);
  f.mgr->CloseWind<wmtest::B>(false);
  EXPECT_TRUE(b.IsOpen());
  // By the time the callback runs, B is already deactivated, so the inner OpenWind truly opens it
  // again and adds the lateRuns callback. The event is emptied after its callbacks have run, which
  // takes the newly added one with it; hence lateRuns stays 0 at the next close.
  EXPECT_TRUE(b.WindCloseEvent.Empty());
  f.mgr->CloseWind<wmtest::B>(false);
  EXPECT_EQ(lateRuns, 0);
  EXPECT_FALSE(b.IsOpen());
}

TEST(WindMgr, QueueOpensEachWindowWhenItsPredecessorCloses) {
  WindFixture f;
  f.BootTraced();
  std::vector<WindQueueElem> queue = {{WindType::Of<wmtest::A>(), false, f.Note("a")},
                                      {WindType::Of<wmtest::B>(), false, f.Note("b")},
                                      {WindType::Of<wmtest::C>(), false, f.Note("c")}};
  f.mgr->OpenWindQueue(queue, f.Note("e"));
  // Just the first window opens at once; B and C wait for the closing of the one before them.
  EXPECT_EQ(f.trace, std::vector<std::string>{"A.update"});
  f.mgr->CloseWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::B>(false);
  f.mgr->CloseWind<wmtest::C>(false);
  // A window's own callback runs before its successor opens ("a" before "B.update"), and the end
  // callback comes last, after the last window's own.
  EXPECT_EQ(f.trace, (std::vector<std::string>{"A.update", "a", "B.update", "b", "C.update", "c", "e"}));

  // Without an end callback the last window gets nothing, not even its own callback.
  f.trace.clear();
  // The same windows are queued again. Single "a" and "b" entries in the result also show that the
  // first run left no callbacks behind.
  f.mgr->OpenWindQueue(queue, nullptr);
  f.mgr->CloseWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::B>(false);
  f.mgr->CloseWind<wmtest::C>(false);
  EXPECT_EQ(f.trace, (std::vector<std::string>{"A.update", "a", "B.update", "b", "C.update"}));

  // An empty queue opens nothing and never ends.
  f.trace.clear();
  f.mgr->OpenWindQueue({}, f.Note("e"));
  EXPECT_TRUE(f.trace.empty());
  for (const auto& w : f.mgr->Windows()) EXPECT_FALSE(w->IsOpen());
}

TEST(WindMgr, ClearingTheQueueEmptiesItsWindowsCallbacks) {
  WindFixture f;
  f.BootTraced();
  f.mgr->ClearOpenWindQueue();  // nothing recorded: nothing happens
  // C gets a callback of its own before it joins the queue, to show that clearing does not tell it
  // from the queue's.
  f.mgr->OpenWind<wmtest::C>(f.Note("c own"), false);
  f.mgr->OpenWindQueue({{WindType::Of<wmtest::A>(), false, f.Note("a")},
                        {WindType::Of<wmtest::B>(), false, f.Note("b")},
                        {WindType::Of<wmtest::C>(), false, f.Note("c")}},
                       f.Note("e"));
  f.mgr->ClearOpenWindQueue();
  // Drops the refreshes of C and A recorded so far, so that whatever appears afterwards comes from
  // the closes.
  f.trace.clear();
  f.mgr->CloseWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::C>(false);
  EXPECT_TRUE(f.trace.empty()) << "the queue's and the window's own callbacks are gone";
  // Closing A would have opened B had the chain still been attached.
  EXPECT_FALSE(f.Wind<wmtest::B>().IsOpen());
}

TEST(WindMgr, MissingWindowsAreLoggedByFullClassName) {
  WindFixture f;
  f.BootTraced();
  engine::LogCapture log;
  f.mgr->OpenWindQueue({{WindType::Of<wmtest::Missing>(), false, f.Note("m")},
                        {WindType::Of<wmtest::A>(), false, f.Note("a")}},
                       f.Note("e"));
  // Asserted, not merely expected, because the next line reads the first entry.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0], "wmtest::Missing找不到");
  EXPECT_FALSE(f.Wind<wmtest::A>().IsOpen()) << "the queue's first window is missing, so nothing opens";
  f.mgr->OpenWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::A>(false);
  // The queue linked A although the window before it was missing. Opened by hand and closed, A
  // still runs its own callback and, as the last in the queue, the end callback.
  EXPECT_EQ(f.trace, (std::vector<std::string>{"A.update", "a", "e"}));

  log.Clear();
  f.mgr->OpenWind<wmtest::Missing>(false);
  f.mgr->CloseWind<wmtest::Missing>(false);
  // Opening and closing a missing window log the same line, one each: the class name with its
  // namespace, followed by the Chinese for "cannot be found".
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"wmtest::Missing找不到", "wmtest::Missing找不到"}));
}

TEST(WindMgr, AnimatedCloseCompletesWhenTheAnimationSaysDone) {
  WindFixture f;
  f.BootTraced();
  auto& anim = f.Wind<wmtest::Animated>();
  f.mgr->OpenWind<wmtest::Animated>(f.Note("closed"), true);
  f.mgr->CloseWind<wmtest::Animated>(true);
  // CloseAni has merely stored done, so the window counts as open until the test calls it.
  EXPECT_TRUE(anim.IsOpen());
  // Opening wrote "Anim.update", so the list is not empty and reading its last entry is valid.
  EXPECT_TRUE(f.trace.back() != "closed");
  ASSERT_TRUE(anim.pendingDone);
  anim.pendingDone();
  EXPECT_FALSE(anim.IsOpen());
  EXPECT_EQ(f.trace.back(), "closed");
  // The base CloseAni never finishes: such a window stays open.
  auto& a = f.Wind<wmtest::A>();
  f.mgr->OpenWind<wmtest::A>(false);
  f.mgr->CloseWind<wmtest::A>(true);
  EXPECT_TRUE(a.IsOpen());
}

TEST(WindMgr, ButtonsAreBoundToTheirWindowsOperations) {
  WindFixture f;
  ASSERT_TRUE(f.Boot(kStartUi));
  f.mgr->OpenWind<game::StartWind>(false);
  // One frame as long as the guard time, so the press below comes after it. The press lands at
  // (540, 360): the screen centre is (540, 960) and the button is anchored 600 lower, covering y
  // 300 to 420.
  f.scene.RunFrame(static_cast<float>(game::WindowBase::kPressGuardSeconds));
  // The settings button sits 600 units below the centre of the start window.
  f.platform.SetPointer(true, {540, 960 - 600});
  // Press and release get a frame each, so that the input system sees both states and can make a
  // click of them.
  f.scene.RunFrame(1 / 60.f);
  f.platform.SetPointer(false, {540, 960 - 600});
  f.scene.RunFrame(1 / 60.f);
  EXPECT_TRUE(f.Wind<game::SetupWind>().IsOpen());
  EXPECT_TRUE(f.Wind<game::StartWind>().IsOpen()) << "the start window stays open beneath";
  // The settings window has just opened, so the guard time is let pass once more before its button
  // is pressed.
  f.scene.RunFrame(static_cast<float>(game::WindowBase::kPressGuardSeconds));
  // The settings window is drawn after the start window: its close button (at the centre) is on top.
  f.platform.SetPointer(true, {540, 960});
  f.scene.RunFrame(1 / 60.f);
  f.platform.SetPointer(false, {540, 960});
  f.scene.RunFrame(1 / 60.f);
  EXPECT_FALSE(f.Wind<game::SetupWind>().IsOpen());
  EXPECT_TRUE(f.Wind<game::StartWind>().IsOpen());

  // A name the window does not have is an error naming the template and the key.
  engine::LogCapture log;
  std::string broken = kStartUi;
  // 13 is the length of "ClickBtnSetup"; the misspelt name is as long, so the rest of the JSON is
  // untouched.
  broken.replace(broken.find("ClickBtnSetup"), 13, "ClickBtnSetpu");
  f.scene.Destroy(f.scene.FindObject("GameRoot"));
  // Carries out the destruction now instead of at the end of a frame, so the old windows are gone
  // before the same template is booted again.
  f.scene.FlushDestroyed();
  // An unknown click name is logged but does not stop the template from loading, so Boot still
  // returns a root.
  ASSERT_TRUE(f.Boot(broken.c_str()));
  // The path reads down the template: children[0] is UIRoot, its children[0] StartWind, whose
  // children[2] is btnSetup, and components[2] there is the Button.
  EXPECT_TRUE(log.Contains("mem/StartScene: children[0].children[0].children[2].components[2].onClick"));
  EXPECT_TRUE(log.Contains("game::StartWind has no click operation \"ClickBtnSetpu\""));
}

TEST(WindMgr, ProgressBarWidthsFollowTheShares) {
  WindFixture f;
  ASSERT_TRUE(f.Boot(kStartUi));
  auto& level = f.Wind<game::LevelWind>();
  f.mgr->OpenWind<game::LevelWind>(false);
  f.scene.RunFrame(1 / 60.f);
  engine::Transform& track = level.ProgressTF->GetTransform();
  // Reads a bar's width in canvas units by its place under the track: 0 Blue, 1 Green, 2 Red, 3
  // Yellow.
  auto width = [&](size_t i) {
    return track.GetChild(i)->GetSceneObject().GetComponent<engine::RectTransform>()->Rect().size.x;
  };
  level.SetProgress({0.5f, 0.5f, 0, 0}, false);
  // The track is 600 wide, so a share of 0.5 gives 300.
  EXPECT_FLOAT_EQ(width(0), 300);
  EXPECT_FLOAT_EQ(width(1), 300);
  EXPECT_FLOAT_EQ(width(2), 0);
  EXPECT_FLOAT_EQ(width(3), 0);
  // The bars lie end to end along the track whatever the shares: never blue | red | blue, no gap, no overhang.
  for (const std::vector<float>& shares : std::vector<std::vector<float>>{
           {0.5f, 0.5f, 0, 0}, {0.8f, 0, 0.2f, 0}, {0.1f, 0.6f, 0.05f, 0.25f}, {0, 0, 0, 1}, {0.3f, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << shares[0] << " " << shares[1] << " " << shares[2] << " " << shares[3]);
    level.SetProgress(shares, false);
    // For the last set the shares add up to 0.3, so the helper checks the joins and widths but not
    // that the bars reach the track's right edge.
    progresstest::ExpectEndToEnd(*level.ProgressTF, shares);
  }
  // Puts the bars at 300, 300, 0, 0 as the known start of the animation below, whatever the loop
  // ended with.
  level.SetProgress({0.5f, 0.5f, 0, 0}, false);

  // Animated: half-way through the bars are on their way; a new call continues from there.
  level.SetProgress({0.25f, 0.25f, 0.5f, 0}, true);
  // 15 frames of 1/60 s make 0.25 s, half of the animation's 0.5 s.
  for (int i = 0; i < 15; ++i) f.scene.RunFrame(1 / 60.f);
  const float midway = width(2);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 300);
  {
    // Mid-tween the bars still join: each starts where the one before it ends.
    progresstest::Span t;
    // BarSpans lays the canvas out before measuring, so the positions belong to the widths of this
    // very moment.
    const auto bars = progresstest::BarSpans(*level.ProgressTF, t);
    EXPECT_FLOAT_EQ(bars[0].left, t.left);
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_NEAR(bars[i].left, bars[i - 1].right, 1e-3f) << i;
  }
  // Red now turns back from 225 towards 0.25 of 600, which is 150, while its first animation was
  // still heading for 300.
  level.SetProgress({0.25f, 0.25f, 0.25f, 0.25f}, true);
  f.scene.RunFrame(1 / 60.f);
  EXPECT_NEAR(midway, 225, 1e-3f);  // 0.25 s of 0.5 with the default ease: three quarters of 300
  EXPECT_LT(width(2), midway);
  // After one of 30 frames the ease has covered about 0.066 of the way from 225 to 150, so the bar
  // is near 220. Starting again from 0 or from 300 would put it far outside 215 to 225.
  EXPECT_GT(width(2), 215) << "continues from where the bar stood";
  // With the frame above this makes 32 frames, about 0.53 s, a little over the 0.5 s needed so
  // that rounding of the frame times cannot leave the animation unfinished.
  for (int i = 0; i < 31; ++i) f.scene.RunFrame(1 / 60.f);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(width(i), 150, 1e-3f) << i;

  // A shorter array leaves the remaining bars as they are.
  level.SetProgress({1}, false);
  // The single share sets Blue to the whole 600, while Yellow keeps the 150 it had.
  EXPECT_FLOAT_EQ(width(0), 600);
  EXPECT_NEAR(width(3), 150, 1e-3f);
}

TEST(WindMgr, ClearHouseUIRemovesEveryLabelByTheNextFrame) {
  WindFixture f;
  ASSERT_TRUE(f.Boot(kStartUi));
  auto& overlay = f.Wind<game::DynamicWind>();
  overlay.ClearHouseUI();  // no labels: nothing happens
  // These are plain objects without a label component, so the test shows that clearing goes by
  // being a child of Content.
  for (int i = 0; i < 3; ++i) f.scene.CreateObject("Label", overlay.ContentTF.Get());
  overlay.ClearHouseUI();
  EXPECT_EQ(overlay.ContentTF->ChildCount(), 3u) << "destruction waits for the end of the frame";
  f.scene.RunFrame(1 / 60.f);
  EXPECT_EQ(overlay.ContentTF->ChildCount(), 0u);
  // Clearing takes the children of Content and leaves the window itself open.
  EXPECT_TRUE(overlay.IsOpen());
}

TEST(WindowBase, WidgetSetters) {
  engine::Scene scene;
  auto* root = scene.CreateObject("W");
  auto* w = root->AddComponent<wmtest::Setters>();
  auto* textObject = scene.CreateObject("T", &root->GetTransform());
  auto* text = textObject->AddComponent<engine::Text>();
  struct Case {
    std::function<void()> set;
    const char* expected;
  };
  // Numbers are expected in their short form: no trailing zeros, so 2.0f reads "2", and no digits
  // from the binary rounding of 0.1f.
  const Case cases[] = {
      {[&] { w->SetText(text, 1250); }, "1250"},
      {[&] { w->SetText(text, -3); }, "-3"},
      {[&] { w->SetText(text, 0.5f); }, "0.5"},
      {[&] { w->SetText(text, 2.0f); }, "2"},
      {[&] { w->SetText(text, 0.1f); }, "0.1"},
      {[&] { w->SetText(text, std::string("Level 3")); }, "Level 3"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(text->GetText(), c.expected);
  }
  // A button's text is the text widget on the button's own object, not on a child.
  auto* buttonObject = scene.CreateObject("B", &root->GetTransform());
  auto* button = buttonObject->AddComponent<engine::Button>();
  auto* own = buttonObject->AddComponent<engine::Text>();
  // A second text on a child object, so the test can tell which of the two the setter writes to.
  auto* childText = scene.CreateObject("Label", &buttonObject->GetTransform())->AddComponent<engine::Text>();
  w->SetText(button, "Go");
  EXPECT_EQ(own->GetText(), "Go");
  EXPECT_EQ(childText->GetText(), "");
  w->SetActive(button, false);
  EXPECT_FALSE(buttonObject->ActiveSelf());
  w->SetActive(text, false);
  EXPECT_FALSE(textObject->ActiveSelf());
  // There is nothing to compare afterwards; the check is that the call returns normally with an
  // empty reference.
  w->SetActive(engine::Ref<engine::Text>(), true);  // an unset widget is ignored
}

}  // namespace
