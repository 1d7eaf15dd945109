/*
 * Runs behaviour trees frame by frame and compares what their tasks did with known sequences. A
 * Rig holds a scene, an object with the tree and a Recorder; Tick runs a frame and returns the
 * calls made in it as one string, and FrameOf runs on until a given call appears and returns its
 * frame number. The table covers the composites and decorators; the later tests cover set-up,
 * pausing, waits, random waits, references and replacing a tree. Frame numbers count from the
 * rig's creation and include frames in which the tree was disabled.
 */
#include <gtest/gtest.h>

#include "engine/assets/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/ProgrammerError.h"
#include "engine/core/Transform.h"
#include "tests/engine/bt/BtTestRig.h"

using bttest::Rig;
using engine::TaskStatus;

namespace {

// One tree and its expected trace. "A.start" marks the entry of probe A, and "A:R", "A:S" and
// "A:F" its answers Running, Success and Failure. An empty frame string means that no probe was
// touched.
struct TickCase {
  const char* name;
  const char* root;
  std::vector<std::string> frames;  // probe calls expected in each frame, in order
  TaskStatus end;                   // status after the last frame
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the struct's raw
// bytes.
void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

std::string Tree(const std::string& root) { return R"({"root":)" + root + "}"; }

// A probe's script gives one answer per update. It carries on across restarts and stays at its
// last entry, and a probe without a script succeeds. Composites move on to the next child within
// the same frame, whereas a repeating decorator starts its child again in the next one. So Repeat
// with count 3 and script R, F, S takes four frames: R and F are the first run, then S and S are
// one run each. A trailing empty frame shows that a finished tree does not start over.
const TickCase kTickCases[] = {
    {"SequenceStopsAtFailure",
     R"({"type":"Sequence","children":[{"type":"Probe","id":"A"},{"type":"Probe","id":"B","script":["R","S"]},
        {"type":"Probe","id":"C","script":["F"]},{"type":"Probe","id":"D"}]})",
     {"A.start A:S B.start B:R", "B:S C.start C:F", ""}, TaskStatus::Failure},
    {"SequenceSucceedsWhenAllDo",
     R"({"type":"Sequence","children":[{"type":"Probe","id":"A"},{"type":"Probe","id":"B"}]})",
     {"A.start A:S B.start B:S", ""}, TaskStatus::Success},
    {"SelectorStopsAtSuccess",
     R"({"type":"Selector","children":[{"type":"Probe","id":"A","script":["F"]},{"type":"Probe","id":"B","script":["R","F"]},
        {"type":"Probe","id":"C"},{"type":"Probe","id":"D"}]})",
     {"A.start A:F B.start B:R", "B:F C.start C:S", ""}, TaskStatus::Success},
    {"SelectorFailsWhenAllDo",
     R"({"type":"Selector","children":[{"type":"Check","id":"A","script":["F"]},{"type":"Probe","id":"B","script":["F"]}]})",
     {"A.start A:F B.start B:F"}, TaskStatus::Failure},
    {"ParallelTicksUnfinishedChildrenAndFailsOnFirstFailure",
     R"({"type":"Parallel","children":[{"type":"Probe","id":"A","script":["R","S"]},
        {"type":"Probe","id":"B","script":["R","R","F"]},{"type":"Probe","id":"C"}]})",
     {"A.start A:R B.start B:R C.start C:S", "A:S B:R", "B:F", ""}, TaskStatus::Failure},
    {"ParallelSucceedsWhenAllHave",
     R"({"type":"Parallel","children":[{"type":"Probe","id":"A","script":["R","S"]},{"type":"Probe","id":"B"}]})",
     {"A.start A:R B.start B:S", "A:S"}, TaskStatus::Success},
    {"RepeatCountRunsChildThatManyTimesWhateverItAnswers",
     R"({"type":"Repeat","count":3,"child":{"type":"Probe","id":"A","script":["R","F","S"]}})",
     {"A.start A:R", "A:F", "A.start A:S", "A.start A:S", ""}, TaskStatus::Success},
    {"RepeatForeverNeverEnds",
     R"({"type":"Repeat","forever":true,"child":{"type":"Probe","id":"A","script":["F","S"]}})",
     {"A.start A:F", "A.start A:S", "A.start A:S", "A.start A:S"}, TaskStatus::Running},
    {"InvertSwapsSuccessAndFailure",
     R"({"type":"Invert","child":{"type":"Probe","id":"A","script":["R","S"]}})",
     {"A.start A:R", "A:S"}, TaskStatus::Failure},
    {"InvertTurnsFailureIntoSuccess",
     R"({"type":"Invert","child":{"type":"Check","id":"A","script":["F"]}})", {"A.start A:F"}, TaskStatus::Success},
    {"UntilFailureRepeatsUntilTheChildFails",
     R"({"type":"UntilFailure","child":{"type":"Probe","id":"A","script":["S","R","S","F"]}})",
     {"A.start A:S", "A.start A:R", "A:S", "A.start A:F", ""}, TaskStatus::Success},
    {"SucceederHidesFailure",
     R"({"type":"Succeeder","child":{"type":"Probe","id":"A","script":["R","F"]}})",
     {"A.start A:R", "A:F"}, TaskStatus::Success},
    {"NestedBranchesMoveOnWithinOneTick",
     R"({"type":"Selector","children":[{"type":"Sequence","children":[{"type":"Check","id":"C","script":["F"]},
        {"type":"Probe","id":"X"}]},{"type":"Sequence","children":[{"type":"Check","id":"D"},{"type":"Probe","id":"A"}]}]})",
     {"C.start C:F D.start D:S A.start A:S"}, TaskStatus::Success},
};

class TickSequence : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickSequence, MatchesKnownCalls) {
  const TickCase& c = GetParam();
  Rig rig(Tree(c.root));
  ASSERT_TRUE(rig.tree->HasTree());
  for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(rig.Tick(), c.frames[i]) << "frame " << i + 1;
  // Read after the last listed frame, so a case must list enough frames for its tree to reach this
  // status.
  EXPECT_EQ(rig.tree->Status(), c.end);
  EXPECT_EQ(rig.tree->IsComplete(), c.end != TaskStatus::Running);
}

// The suffix becomes part of the test's name, so case names must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BehaviorTree, TickSequence, ::testing::ValuesIn(kTickCases),
                         [](const auto& param) { return std::string(param.param.name); });

// A conditional has to answer at once. Running is taken as Failure, and the fault is logged the
// first time but not again, or a repeating tree would fill the log.
TEST(BehaviorTree, ConditionalAnsweringRunningIsReportedOnceAndFails) {
  engine::LogCapture log;
  Rig rig(Tree(R"({"type":"Repeat","forever":true,"child":{"type":"Check","id":"C","script":["R"]}})"));
  EXPECT_EQ(rig.Tick(), "C.start C:R");
  EXPECT_EQ(rig.Tick(), "C.start C:R");  // counted as failure, so the repeat entered it afresh
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("BehaviorTree \"mem/tree\" on 'AI': conditional task \"Check\" answered Running"));
}

TEST(BehaviorTree, SetUpRunsOnceAtFirstTickAndStartOnEachEntry) {
  Rig rig(Tree(R"({"type":"Repeat","count":3,"child":{"type":"Sequence","children":[
      {"type":"Probe","id":"A"},{"type":"Parallel","children":[{"type":"Probe","id":"B"}]}]}})"));
  EXPECT_TRUE(rig.recorder->awakes.empty());  // not before the tree first runs
  std::string all;
  // Three passes fit in three ticks. The fourth adds nothing, hence the double bar at the end of
  // the expected text.
  for (int i = 0; i < 4; ++i) all += rig.Tick() + "|";
  EXPECT_EQ(rig.recorder->awakes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(all, "A.start A:S B.start B:S|A.start A:S B.start B:S|A.start A:S B.start B:S||");
}

TEST(BehaviorTree, DisabledBeforeFirstTickStaysInertUntilEnabled) {
  Rig rig(Tree(R"({"type":"Probe","id":"A","script":["R"]})"));
  rig.tree->SetEnabled(false);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rig.Tick(), "");
  // Set-up waits for the first real tick; frames passed while disabled must not trigger it.
  EXPECT_TRUE(rig.recorder->awakes.empty());
  rig.tree->SetEnabled(true);
  EXPECT_EQ(rig.Tick(), "A.start A:R");
  EXPECT_EQ(rig.recorder->awakes, std::vector<std::string>{"A"});
}

// Pausing keeps the position in the tree. The script R, R, S is used up across the pause without a
// second A.start.
TEST(BehaviorTree, ReEnablingResumesTheRunningBranch) {
  Rig rig(Tree(R"({"type":"Sequence","children":[{"type":"Probe","id":"A","script":["R","R","S"]},{"type":"Probe","id":"B"}]})"));
  EXPECT_EQ(rig.Tick(), "A.start A:R");
  rig.tree->SetEnabled(false);
  EXPECT_EQ(rig.Tick(), "");
  EXPECT_EQ(rig.Tick(), "");
  rig.tree->SetEnabled(true);
  EXPECT_EQ(rig.Tick(), "A:R");  // no new start: the same run goes on
  EXPECT_EQ(rig.Tick(), "A:S B.start B:S");
  // Deactivating the object pauses it the same way.
  Rig other(Tree(R"({"type":"Probe","id":"A","script":["R","R","S"]})"));
  EXPECT_EQ(other.Tick(), "A.start A:R");
  other.object->SetActive(false);
  EXPECT_EQ(other.Tick(), "");
  other.object->SetActive(true);
  EXPECT_EQ(other.Tick(), "A:R");
  // Resuming did not set the task up a second time.
  EXPECT_EQ(other.recorder->awakes.size(), 1u);
}

struct WaitCase {
  float frameTime;
  const char* seconds;  // JSON of the "seconds" member
  float variable;       // value of "D"
  int frame;            // frame at which the probe after the wait starts (the wait is entered at frame 1)
};

// 1/60 has no exact float value, so sixty steps need not add up to exactly 1, yet the wait must
// end on frame 61 and not one later. A wait of 0, or a variable at -3, finishes in the frame that
// enters it. The loader refuses a negative literal, but a variable can still become negative at
// run time.
TEST(BehaviorTree, WaitFinishesOnTheRightFrame) {
  const WaitCase cases[] = {
      {1 / 60.f, "1", 0, 61},          {1 / 60.f, "0.5", 0, 31},         {1 / 60.f, "0", 0, 1},
      {1 / 60.f, R"({"var":"D"})", 1, 61}, {1 / 60.f, R"({"var":"D"})", 2.5f, 151},
      {0.25f, "1", 0, 5},              {0.1f, "0.35", 0, 5},             {1 / 60.f, R"({"var":"D"})", -3, 1},
  };
  for (const auto& c : cases) {
    Rig rig(std::string(R"({"variables":[{"name":"D","type":"Float"}],"root":{"type":"Sequence","children":[
        {"type":"Wait","seconds":)") + c.seconds + R"(},{"type":"Probe","id":"A"}]}})");
    ASSERT_TRUE(rig.tree->SetVariable("D", c.variable));
    EXPECT_EQ(rig.FrameOf("A.start", 1000, c.frameTime), c.frame) << c.seconds << " at " << c.frameTime;
  }
}

TEST(BehaviorTree, WaitReadsItsVariableWhenEntered) {
  Rig rig(R"({"variables":[{"name":"D","type":"Float","value":1}],"root":{"type":"Sequence","children":[
      {"type":"Wait","seconds":{"var":"D"}},{"type":"Probe","id":"A"}]}})");
  // This tick enters the wait and fixes its length at 1 s. Were the variable read again each
  // frame, the new value of 10 would move the probe to frame 601.
  rig.Tick();
  rig.tree->SetVariable("D", 10.0f);
  EXPECT_EQ(rig.FrameOf("A.start"), 61);
}

TEST(BehaviorTree, DisabledTimeDoesNotCountTowardsAWait) {
  Rig rig(R"({"root":{"type":"Sequence","children":[{"type":"Wait","seconds":1},{"type":"Probe","id":"A"}]}})");
  for (int i = 0; i < 30; ++i) EXPECT_EQ(rig.Tick(), "");
  rig.tree->SetEnabled(false);
  for (int i = 0; i < 100; ++i) rig.Tick();
  rig.tree->SetEnabled(true);
  // The first 30 frames are the entry plus 29 frames of waiting. The 100 disabled frames add none,
  // and 31 more complete the 60 frames that 1 s takes.
  EXPECT_EQ(rig.FrameOf("A.start"), 30 + 100 + 31);
}

// Frames at which the probe after a random wait ran, over a number of cycles.
std::vector<int> RandomWaitRuns(uint64_t seed, int cycles) {
  Rig rig(R"({"variables":[{"name":"MinRD","type":"Float"},{"name":"MaxRD","type":"Float"}],
      "root":{"type":"Repeat","forever":true,"child":{"type":"Sequence","children":[
        {"type":"RandomWait","min":{"var":"MinRD"},"max":{"var":"MaxRD"}},{"type":"Probe","id":"A"}]}}})");
  // Seeded before the first tick, because the first wait draws its length when it is entered.
  rig.scene.GetRandom().Seed(seed);
  rig.tree->SetVariable("MinRD", 0.5f);
  rig.tree->SetVariable("MaxRD", 1.0f);
  // The frame limit in the loop keeps a tree that no longer reaches its probe from running
  // endlessly; the caller checks that all the cycles came back.
  std::vector<int> runs;
  while (static_cast<int>(runs.size()) < cycles && rig.frame < 100000) runs.push_back(rig.FrameOf("A.start"));
  return runs;
}

TEST(BehaviorTree, RandomWaitStaysWithinBoundsAndFollowsTheSeed) {
  const std::vector<int> runs = RandomWaitRuns(7, 40);
  ASSERT_EQ(runs.size(), 40u);
  std::vector<int> gaps;
  int previous = 0;  // each cycle enters its wait one frame after the previous probe ran
  for (int run : runs) {
    // If the probe ran in frame 50 and next in frame 91, the wait was entered in frame 51 and
    // lasted 91 - 50 - 1 = 40 frames.
    gaps.push_back(run - previous - 1);
    previous = run;
  }
  gaps[0] += 1;  // the first wait is entered at frame 1, not after a probe
  for (int gap : gaps) {
    EXPECT_GE(gap, 30) << "0.5 s at 60 frames a second";
    EXPECT_LE(gap, 60);
  }
  // The shortest and longest gaps must differ, which shows that a length is drawn per entry and
  // not once for the tree.
  EXPECT_NE(*std::min_element(gaps.begin(), gaps.end()), *std::max_element(gaps.begin(), gaps.end()));
  // The same seed repeats the run frame for frame, and another seed gives a different one.
  EXPECT_EQ(RandomWaitRuns(7, 40), runs);
  EXPECT_NE(RandomWaitRuns(8, 40), runs);
}

// Equal bounds leave nothing to chance: 2 s is 120 frames after the entry in frame 1, whatever the
// seed.
TEST(BehaviorTree, RandomWaitWithFixedBounds) {
  Rig rig(R"({"root":{"type":"Sequence","children":[{"type":"RandomWait","min":2,"max":2},{"type":"Probe","id":"A"}]}})");
  EXPECT_EQ(rig.FrameOf("A.start"), 121);
}

TEST(BehaviorTree, TaskReferenceFieldsAreChildPathsFromTheTreesObject) {
  struct Aim : engine::ActionTask {
    engine::Ref<engine::Transform> target;
    engine::TaskStatus OnUpdate() override {
      // Writes the target's name into the recorder, so Tick returns it like a probe's call. "none"
      // would show that the reference was left empty.
      Tree().GetSceneObject().GetComponent<bttest::Recorder>()->calls.push_back(target ? target->GetSceneObject().Name() : "none");
      return engine::TaskStatus::Success;
    }
    static void Reflect(engine::FieldList<Aim>& f) { f.Add("target", &Aim::target); }
  };
  // The rig starts without a tree because Aim must be registered before the text that uses it is
  // parsed. "Turret" is made a child of the tree's object, which is where the path is looked up.
  Rig rig;
  rig.scene.CreateObject("Turret", &rig.object->GetTransform());
  rig.tasks.Register<Aim>("Aim");
  rig.Load(R"({"root":{"type":"Aim","target":"Turret"}})");
  EXPECT_EQ(rig.Tick(), "Turret");
}

// Dropping the tree from inside OnUpdate would pull it from under the task being run. The call
// must be reported as a programmer error and change nothing.
TEST(BehaviorTree, SetTreeWhileTickingIsRefused) {
  struct Swap : engine::ActionTask {
    engine::TaskStatus OnUpdate() override {
      Tree().SetTree(nullptr);
      return engine::TaskStatus::Running;
    }
  };
  Rig rig;
  rig.tasks.Register<Swap>("Swap");
  rig.Load(R"({"root":{"type":"Swap"}})");
  // The trap has to be in place before the tick that raises the error.
  engine::ProgrammerErrorTrap trap;
  rig.Tick();
  EXPECT_TRUE(trap.Caught("BehaviorTree \"mem/tree\" on 'AI': SetTree while the tree is ticking; ignored"));
  EXPECT_TRUE(rig.tree->HasTree());
  rig.tree->SetTree(nullptr);  // from outside a tick it is fine
  EXPECT_FALSE(rig.tree->HasTree());
  // Ticking a component whose tree has been taken away must simply do nothing.
  rig.Tick();
}

}  // namespace
