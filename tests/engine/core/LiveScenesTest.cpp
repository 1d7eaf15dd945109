#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

using engine::Component;
using engine::LiveScenes;
using engine::Ref;
using engine::Scene;
using engine::SceneObject;

// Listens to the platform's pause notice and never unsubscribes: what a component forgetting its
// OnDestroy leaves behind.
struct PauseListener : Component {
  int* heard = nullptr;
  void Subscribe(engine::Platform& platform, int& counter) {
    heard = &counter;
    platform.onPause.Subscribe(this, &PauseListener::OnPause);
  }
  void OnPause(bool) { ++*heard; }
};

TEST(LiveScenes, RefsIntoADestroyedSceneReadNull) {
  auto scene = std::make_unique<Scene>();
  SceneObject* object = scene->CreateObject("kept");
  auto* listener = object->AddComponent<PauseListener>();
  const Ref<SceneObject> objectRef(object);
  const Ref<Component> componentRef(listener);
  const Ref<PauseListener> derivedRef(listener);
  ASSERT_TRUE(objectRef && componentRef && derivedRef);

  scene.reset();

  EXPECT_EQ(objectRef.Get(), nullptr);
  EXPECT_EQ(componentRef.Get(), nullptr);
  EXPECT_FALSE(derivedRef);
  EXPECT_FALSE(derivedRef.IsValid());
}

// A scene made after the old one works in the same handle table, and the memory of the old scene may
// hold it: an old ref must not find the new occupant of its slot.
TEST(LiveScenes, ASceneInTheSameMemoryIsNotTheOldOne) {
  std::optional<Scene> scene;
  scene.emplace();
  const Ref<SceneObject> old(scene->CreateObject("old"));
  const Scene* oldAddress = &*scene;
  scene.reset();
  scene.emplace();
  ASSERT_EQ(&*scene, oldAddress);
  SceneObject* fresh = scene->CreateObject("fresh");
  const Ref<SceneObject> freshRef(fresh);
  ASSERT_EQ(freshRef.Table(), old.Table());
  ASSERT_EQ(freshRef.GetHandle().index, old.GetHandle().index);  // the same slot of the object table

  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(freshRef.Get(), fresh);
  EXPECT_FALSE(old == freshRef);
}

// The probe: a component left subscribed to the platform's pause notice past its scene. The bound
// handler names the component by handles, so the notice skips it instead of reading the freed scene.
TEST(LiveScenes, AHandlerLeftSubscribedPastItsSceneIsSkipped) {
  engine::HeadlessPlatform platform;
  int heard = 0;
  auto scene = std::make_unique<Scene>(&platform);
  scene->CreateObject("listener")->AddComponent<PauseListener>()->Subscribe(platform, heard);
  platform.NotifyPause(true);
  ASSERT_EQ(heard, 1);

  scene.reset();
  platform.NotifyPause(false);
  // A newer scene at work does not revive it either.
  auto next = std::make_unique<Scene>(&platform);
  next->CreateObject("another")->AddComponent<PauseListener>();
  platform.NotifyPause(true);

  EXPECT_EQ(heard, 1);
  EXPECT_EQ(platform.onPause.Count(), 1u);  // still listed, until someone unsubscribes it
}

TEST(LiveScenes, TheNullRefFindsNothingWhileScenesLive) {
  Scene scene;
  scene.CreateObject("first");
  EXPECT_EQ(Ref<SceneObject>().Get(), nullptr);
  EXPECT_EQ(Ref<SceneObject>(nullptr).Get(), nullptr);
}

// A table comes back to the next scene emptied, and objects the old scene never removed go stale too.
TEST(LiveScenes, TablesCloseWithTheirScenesAndAreReused) {
  const size_t before = LiveScenes::LiveCount();
  const engine::HandleTable* first = nullptr;
  auto numbers = [](Scene& scene) {  // what seeds by index see
    std::vector<uint32_t> indices;
    for (const char* name : {"a", "b", "c"}) indices.push_back(scene.CreateObject(name)->GetHandle().index);
    return indices;
  };
  std::vector<uint32_t> firstNumbers;
  {
    Scene scene;
    first = &scene.Handles();
    firstNumbers = numbers(scene);
    EXPECT_EQ(LiveScenes::LiveCount(), before + 1);
  }
  EXPECT_EQ(LiveScenes::LiveCount(), before);
  Scene again;
  EXPECT_EQ(&again.Handles(), first);  // the closed table comes back first
  EXPECT_EQ(again.Handles().LiveCount(), 0u);
  EXPECT_EQ(numbers(again), firstNumbers);  // numbered as in a new table

  engine::HandleTable& table = LiveScenes::Open();
  engine::Object left;
  const engine::Handle handle = table.Add(&left);
  ASSERT_EQ(table.Get(handle), &left);
  LiveScenes::Close(table);
  EXPECT_EQ(table.Get(handle), nullptr);
  EXPECT_EQ(table.LiveCount(), 0u);
}

}  // namespace
