#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

using namespace engine;

struct Waiter : Component {};

struct MisuseCase {
  const char* label;
  std::function<void(Scene&)> call;
  const char* message;
};

const MisuseCase kMisuses[] = {
    {"destroying a transform alone", [](Scene& s) { s.Destroy(&s.CreateObject("Lone")->GetTransform()); },
     "the transform of 'Lone' cannot be destroyed alone"},
    {"a parent cycle",
     [](Scene& s) {
       Transform& top = s.CreateObject("Top")->GetTransform();
       s.CreateObject("Kid", &top)->GetTransform();
       top.SetParent(top.GetChild(0));
     },
     "'Top' cannot become a child of itself or its descendant"},
    {"waiting on an inactive object",
     [](Scene& s) {
       SceneObject* o = s.CreateObject("Sleeper");
       auto* w = o->AddComponent<Waiter>();
       o->SetActive(false);
       w->WaitSeconds(1, [] {});
     },
     "WaitSeconds: 'Sleeper' is inactive"},
    {"a child index past the end", [](Scene& s) { s.CreateObject("Root")->GetTransform().GetChild(0); },
     "'Root' has no child 0"},
};

// Debug and sanitizer builds stop with the message; a release build logs it and carries on.
TEST(ProgrammerError, StopsDebugAndSanitizerBuildsAndLogsInRelease) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const MisuseCase& c : kMisuses) {
    SCOPED_TRACE(c.label);
    if (StopsOnProgrammerErrors()) {
      EXPECT_DEATH(
          {
            Scene scene;
            c.call(scene);
          },
          c.message);
    } else {
      LogCapture log;
      Scene scene;
      c.call(scene);
      scene.RunFrame(1 / 60.f);
      EXPECT_TRUE(log.Contains(c.message)) << c.label;
    }
  }
}

// Under a trap every build takes the release path, so tests can check what a caller is left with.
TEST(ProgrammerError, ATrapKeepsTheMessagesAndTheSafePath) {
  for (const MisuseCase& c : kMisuses) {
    SCOPED_TRACE(c.label);
    LogCapture log;
    ProgrammerErrorTrap trap;
    Scene scene;
    c.call(scene);
    scene.RunFrame(1 / 60.f);
    ASSERT_EQ(trap.Messages().size(), 1u);
    EXPECT_TRUE(trap.Caught(c.message)) << trap.Messages().front();
    EXPECT_EQ(log.Lines(), trap.Messages());  // logged once, as a release build does
  }
}

}  // namespace
