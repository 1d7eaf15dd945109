/*
 * Checks the shared helper functions: screen scale factors, delayed calls, random numbers, list
 * helpers, shuffling and money text. Most tests use one scene on a headless platform whose screen
 * starts at 1080x1920, the size at which all the factors are 1. Delayed calls advance only when a
 * test runs frames, so time is fully under its control. Random results come from the scene's
 * generator, which can be seeded to repeat a sequence.
 */
#include "game/shell/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

using game::Tools;

class ToolsTest : public ::testing::Test {
 protected:
  engine::HeadlessPlatform platform{{}, 1080, 1920};
  engine::Scene scene{&platform};
};

// Width and height are each divided by 1080 and 1920, and the combined factor divides the screen's
// height-to-width ratio by 1920/1080. At 1536x2048 that is 1.333 / 1.778 = 0.75; at 540x960 both
// single factors halve but the ratio stays 1.
TEST_F(ToolsTest, ScreenFactors) {
  EXPECT_EQ(Tools::WidthDPI(scene), 1.0f);
  EXPECT_EQ(Tools::HeightDPI(scene), 1.0f);
  EXPECT_EQ(Tools::WidthHeightDPI(scene), 1.0f);

  platform.SetScreenSize(1080, 2340);
  EXPECT_EQ(Tools::WidthDPI(scene), 1.0f);
  EXPECT_FLOAT_EQ(Tools::HeightDPI(scene), 2340.0f / 1920.0f);
  EXPECT_FLOAT_EQ(Tools::WidthHeightDPI(scene), 2340.0f / 1920.0f);

  // Wider than 9:16 gives less than 1; all divisions are floating-point (no integer truncation).
  platform.SetScreenSize(1536, 2048);
  EXPECT_FLOAT_EQ(Tools::WidthDPI(scene), 1536.0f / 1080.0f);
  EXPECT_FLOAT_EQ(Tools::WidthHeightDPI(scene), (2048.0f / 1536.0f) / (1920.0f / 1080.0f));
  EXPECT_LT(Tools::WidthHeightDPI(scene), 1.0f);
  platform.SetScreenSize(540, 960);
  EXPECT_EQ(Tools::WidthDPI(scene), 0.5f);
  EXPECT_EQ(Tools::HeightDPI(scene), 0.5f);
  EXPECT_EQ(Tools::WidthHeightDPI(scene), 1.0f);
}

TEST_F(ToolsTest, ScreenFactorsWithoutAScreenReportAndAnswerOne) {
  engine::LogCapture log;
  engine::Scene bare;  // a scene without a platform
  EXPECT_EQ(Tools::WidthDPI(bare), 1.0f);
  EXPECT_TRUE(log.Contains("Tools.WidthDPI"));
  // Cleared between calls, so each check sees only the message of the function just called.
  log.Clear();
  EXPECT_EQ(Tools::HeightDPI(bare), 1.0f);
  EXPECT_TRUE(log.Contains("Tools.HeightDPI"));
  log.Clear();
  EXPECT_EQ(Tools::WidthHeightDPI(bare), 1.0f);
  EXPECT_TRUE(log.Contains("Tools.WidthHeightDPI"));
}

// An empty component, needed only as the owner of delayed calls and as something to refer to.
struct Driver : engine::Component {};

TEST_F(ToolsTest, WaitSecondsDoFuncRunsLaterOnce) {
  auto* d = scene.CreateObject("D")->AddComponent<Driver>();
  int zero = 0, later = 0;
  // Even a delay of zero waits for the next frame and never runs inside the call itself.
  Tools::WaitSecondsDoFunc(d, 0, [&] { ++zero; });
  Tools::WaitSecondsDoFunc(d, 0.5f, [&] { ++later; });
  EXPECT_EQ(zero, 0);
  scene.RunFrame(0.1f);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(later, 0);
  // These three frames bring the total to 0.4 s, still short of 0.5; the fifth frame reaches it.
  // The further frames after that show that neither call repeats.
  for (int i = 0; i < 3; ++i) scene.RunFrame(0.1f);
  EXPECT_EQ(later, 0);
  scene.RunFrame(0.1f);
  EXPECT_EQ(later, 1);
  for (int i = 0; i < 5; ++i) scene.RunFrame(0.1f);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(later, 1);
}

TEST_F(ToolsTest, WaitSecondsDoFuncDiesWithItsDriver) {
  engine::SceneObject* holder = scene.CreateObject("Holder");
  auto* destroyed = holder->AddComponent<Driver>();
  engine::SceneObject* sleeper = scene.CreateObject("Sleeper");
  auto* deactivated = sleeper->AddComponent<Driver>();
  int runs = 0;
  Tools::WaitSecondsDoFunc(destroyed, 2, [&] { ++runs; });
  Tools::WaitSecondsDoFunc(deactivated, 2, [&] { ++runs; });
  // One of the two seconds passes first, so both calls are already waiting when their owners are
  // destroyed or deactivated.
  scene.RunFrame(1);
  scene.Destroy(holder);
  sleeper->SetActive(false);
  scene.RunFrame(1);
  // Reactivating does not revive the call: three more seconds would be more than enough for it to
  // run.
  sleeper->SetActive(true);
  for (int i = 0; i < 3; ++i) scene.RunFrame(1);
  EXPECT_EQ(runs, 0);

  engine::LogCapture log;
  // Without a driver the call is reported and dropped, even with a delay of zero.
  Tools::WaitSecondsDoFunc(nullptr, 0, [&] { ++runs; });
  EXPECT_TRUE(log.Contains("Tools.WaitSecondsDoFunc"));
  scene.RunFrame(1);
  EXPECT_EQ(runs, 0);
}

TEST_F(ToolsTest, RandIntIsInclusiveAndSeedable) {
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Tools::RandInt(scene, 3, 3), 3);
  std::set<int> seen;
  // With 300 draws from three values, missing one of them is practically impossible, so the exact
  // comparison below is reliable.
  for (int i = 0; i < 300; ++i) {
    const int v = Tools::RandInt(scene, 0, 2);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 2);
    seen.insert(v);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
  std::set<int> negative;
  for (int i = 0; i < 300; ++i) negative.insert(Tools::RandInt(scene, -2, -1));
  EXPECT_EQ(negative, (std::set<int>{-2, -1}));
  // Extreme bounds do not overflow.
  for (int i = 0; i < 50; ++i) {
    // Both ends are included, so computing an exclusive end as max + 1 in int would overflow here.
    // The full range further down has 2^32 values, more than an int can count.
    EXPECT_GE(Tools::RandInt(scene, INT_MAX - 1, INT_MAX), INT_MAX - 1);
    EXPECT_EQ(Tools::RandInt(scene, INT_MAX, INT_MAX), INT_MAX);
  }
  (void)Tools::RandInt(scene, INT_MIN, INT_MAX);

  auto draw = [&] {
    std::vector<int> out;
    for (int i = 0; i < 20; ++i) out.push_back(Tools::RandInt(scene, 0, 1000));
    return out;
  };
  // Reseeding restarts the sequence, so both draws of 20 numbers must be identical, while another
  // seed must give a different list.
  scene.GetRandom().Seed(42);
  const auto a = draw();
  scene.GetRandom().Seed(42);
  EXPECT_EQ(draw(), a);
  scene.GetRandom().Seed(43);
  EXPECT_NE(draw(), a);
}

TEST_F(ToolsTest, RandFloatStaysInTheClosedRange) {
  // Both start beyond the opposite end of the range, so the first draw replaces them.
  float lo = 10, hi = -10;
  for (int i = 0; i < 1000; ++i) {
    const float v = Tools::RandFloat(scene, -1.5f, 2.5f);
    ASSERT_GE(v, -1.5f);
    ASSERT_LE(v, 2.5f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // The range is 4 wide, so each of these two checks needs only one draw out of 1000 in an outer
  // eighth.
  EXPECT_LT(lo, -1.0f);  // spread over the range, not stuck
  EXPECT_GT(hi, 2.0f);
  EXPECT_EQ(Tools::RandFloat(scene, 4, 4), 4.0f);
}

TEST_F(ToolsTest, ListHelpers) {
  int a = 1, b = 2, c = 3;
  const std::vector<int*> five{&a, nullptr, &b, nullptr, &c};
  EXPECT_EQ(Tools::ArrayNoNullNum(five), 3);
  EXPECT_EQ(Tools::ArrayNoNullNum(std::vector<int*>{}), 0);
  // Copying keeps the null entries and their places; only the count above skips them.
  EXPECT_EQ(Tools::ArrayToList(five), five);
  EXPECT_TRUE(Tools::ArrayToList(std::vector<int*>{}).empty());

  // A reference to a destroyed component counts as null once the destruction is carried out.
  auto* d1 = scene.CreateObject("A")->AddComponent<Driver>();
  auto* d2 = scene.CreateObject("B")->AddComponent<Driver>();
  const std::vector<engine::Ref<Driver>> refs{d1, d2, nullptr};
  EXPECT_EQ(Tools::ArrayNoNullNum(refs), 2);
  // Destroy only schedules the removal, so the reference still counts until the frame has run.
  scene.Destroy(&d1->GetSceneObject());
  EXPECT_EQ(Tools::ArrayNoNullNum(refs), 2);
  scene.RunFrame(1 / 60.f);
  EXPECT_EQ(Tools::ArrayNoNullNum(refs), 1);
}

// Elements are inserted one by one, never behind the first, so the first input element always ends
// up last. With two elements the result is therefore fixed: b goes in ahead of a. With three, c
// can land before or after b, giving c b a or b c a.
TEST_F(ToolsTest, RandomSortInsertionRule) {
  using List = std::vector<std::string>;
  EXPECT_TRUE(Tools::RandomSort(scene, List{}).empty());
  EXPECT_EQ(Tools::RandomSort(scene, List{"a"}), List{"a"});
  EXPECT_EQ(Tools::RandomSort(scene, List{"a", "b"}), (List{"b", "a"}));
  for (size_t n = 3; n <= 12; ++n) {
    SCOPED_TRACE(n);
    List in;
    for (size_t i = 0; i < n; ++i) in.push_back(std::string(1, static_cast<char>('a' + i)));
    const List copy = in;
    const List out = Tools::RandomSort(scene, in);
    EXPECT_EQ(in, copy);  // input untouched
    ASSERT_EQ(out.size(), n);
    EXPECT_EQ(out.back(), "a");
    // The second element went in at position 0 of a one-element list: it stays ahead of the first.
    EXPECT_LT(std::find(out.begin(), out.end(), "b"), std::find(out.begin(), out.end(), "a"));
    List sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, copy);  // a permutation
  }
  // Not a fixed pattern such as plain reversal: across lengths some result differs from the reverse.
  bool anyNotReversed = false;
  for (size_t n = 3; n <= 12; ++n) {
    std::vector<int> in(n);
    for (size_t i = 0; i < n; ++i) in[i] = static_cast<int>(i);
    auto out = Tools::RandomSort(scene, in);
    anyNotReversed = anyNotReversed || !std::equal(out.begin(), out.end(), in.rbegin());
  }
  EXPECT_TRUE(anyNotReversed);
  // It draws from the shared generator: calls in a row give different orders, and the same seed the same ones.
  const std::vector<int> six{1, 2, 3, 4, 5, 6};
  std::set<std::vector<int>> orders;
  scene.GetRandom().Seed(5);
  std::vector<std::vector<int>> firstRun;
  for (int i = 0; i < 50; ++i) firstRun.push_back(Tools::RandomSort(scene, six));
  orders.insert(firstRun.begin(), firstRun.end());
  // The last place is fixed, so six elements have at most 5! = 120 orders; 50 shuffles should show
  // well over ten of them.
  EXPECT_GT(orders.size(), 10u);
  scene.GetRandom().Seed(5);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Tools::RandomSort(scene, six), firstRun[static_cast<size_t>(i)]) << i;
}

// Numbers below 1000, negative ones included, are printed unchanged. From 1000 on, the value is
// shown in thousands with one decimal, halves rounded up: 1250 is 1.25 and becomes 1.3k, while
// 1049 becomes 1.0k. There is no larger unit, so 999999 rounds to 1000.0k.
TEST_F(ToolsTest, NumToMoney) {
  const std::pair<int, const char*> cases[] = {
      {999, "999"},      {1000, "1.0k"},      {1500, "1.5k"},  {25000, "25.0k"}, {-5000, "-5000"},
      {0, "0"},          {1001, "1.0k"},      {1049, "1.0k"},  {1250, "1.3k"},   {1999, "2.0k"},
      {999999, "1000.0k"}, {123456, "123.5k"}, {INT_MIN, "-2147483648"},
  };
  for (const auto& [num, text] : cases) EXPECT_EQ(Tools::NumToMoney(num), text) << num;
}

}  // namespace
