// The engine's own float functions (sinf, cosf, tanf, asinf, acosf, atan2f, powf) against the C
// library's long double ones: within one float step everywhere the game reaches, and the C library's
// answers at the edges (zeros, infinities, NaN, outside the domain).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace {

// Floats apart, counting across zero.
int64_t StepsApart(float a, float b) {
  // Maps the float's bits to an integer that rises by one per representable value. The bits of
  // negative floats grow away from zero, so they are mirrored: -0.0f (INT32_MIN) becomes 0, like
  // +0.0f, and the next float below it becomes -1.
  auto key = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
  };
  return std::llabs(key(a) - key(b));
}

TEST(FloatMaths, WithinOneFloatStepOfTheLongDoubleAnswer) {
  struct Case {
    const char* name;
    std::function<float(float, float)> ours;
    std::function<long double(long double, long double)> exact;
    float lo, hi, lo2, hi2;
  };
  // The ranges keep results finite: tanf stops at 1.5, short of pi/2, and the powf extremes are
  // about 1e24 and 1e-24 (0.001 to the power of -8 and 8). Equal lo2 and hi2 mark a function of
  // one argument.
  const Case cases[] = {
      {"sinf", [](float x, float) { return sinf(x); }, [](long double x, long double) { return sinl(x); }, -1000, 1000, 0, 0},
      {"cosf", [](float x, float) { return cosf(x); }, [](long double x, long double) { return cosl(x); }, -1000, 1000, 0, 0},
      {"tanf", [](float x, float) { return tanf(x); }, [](long double x, long double) { return tanl(x); }, -1.5f, 1.5f, 0, 0},
      {"asinf", [](float x, float) { return asinf(x); }, [](long double x, long double) { return asinl(x); }, -1, 1, 0, 0},
      {"acosf", [](float x, float) { return acosf(x); }, [](long double x, long double) { return acosl(x); }, -1, 1, 0, 0},
      {"atan2f", [](float y, float x) { return atan2f(y, x); }, [](long double y, long double x) { return atan2l(y, x); },
       -100, 100, -100, 100},
      {"powf", [](float x, float y) { return powf(x, y); }, [](long double x, long double y) { return powl(x, y); },
       0.001f, 50, -8, 8},
  };
  for (const Case& c : cases) {
    // Each case restarts from the same seed, so a failure repeats with the same inputs whatever
    // the other cases do.
    uint32_t state = 12345;
    auto next = [&state](float lo, float hi) {
      state = state * 1664525u + 1013904223u;
      // The top 24 bits fit a float exactly, so dividing by 2^24 gives a fraction from 0 up to but
      // not including 1.
      return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    int64_t worst = 0;
    for (int i = 0; i < 20000; ++i) {
      const float a = next(c.lo, c.hi), b = c.hi2 > c.lo2 ? next(c.lo2, c.hi2) : 0.0f;
      // The long double answer is rounded to float first, so the allowance of one step is counted
      // from that float.
      const float exact = static_cast<float>(c.exact(a, b));
      worst = std::max(worst, StepsApart(c.ours(a, b), exact));
      ASSERT_LE(StepsApart(c.ours(a, b), exact), 1) << c.name << "(" << a << ", " << b << ")";
    }
    EXPECT_LE(worst, 1) << c.name;
  }
}

TEST(FloatMaths, EdgesAnswerAsTheCLibraryDoes) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // -0.0f compares equal to 0.0f, so the sign bit has to be tested to see that the sign was kept.
  EXPECT_TRUE(std::signbit(sinf(-0.0f)));
  EXPECT_EQ(cosf(0.0f), 1.0f);
  EXPECT_TRUE(std::isnan(sinf(inf)));
  EXPECT_TRUE(std::isnan(cosf(nan)));
  EXPECT_TRUE(std::isnan(asinf(1.5f)));
  EXPECT_TRUE(std::isnan(acosf(-1.5f)));
  EXPECT_EQ(acosf(1.0f), 0.0f);
  EXPECT_EQ(acosf(-1.0f), static_cast<float>(M_PI));
  EXPECT_EQ(asinf(1.0f), static_cast<float>(M_PI / 2));
  EXPECT_EQ(atan2f(0.0f, -1.0f), static_cast<float>(M_PI));
  EXPECT_EQ(atan2f(-0.0f, -1.0f), -static_cast<float>(M_PI));
  EXPECT_TRUE(std::signbit(atan2f(-0.0f, 1.0f)));
  EXPECT_EQ(atan2f(1.0f, 0.0f), static_cast<float>(M_PI / 2));
  EXPECT_EQ(atan2f(inf, -inf), static_cast<float>(3 * M_PI / 4));
  EXPECT_EQ(powf(nan, 0.0f), 1.0f);
  EXPECT_EQ(powf(1.0f, nan), 1.0f);
  // A negative base is defined for whole exponents, and an odd one keeps the sign; the exponent
  // 0.5 below has no real answer and gives NaN.
  EXPECT_EQ(powf(-2.0f, 3.0f), -8.0f);
  EXPECT_TRUE(std::isnan(powf(-2.0f, 0.5f)));
  EXPECT_EQ(powf(0.0f, -1.0f), inf);
  EXPECT_EQ(powf(-0.0f, -1.0f), -inf);
  EXPECT_EQ(powf(0.5f, inf), 0.0f);
  EXPECT_EQ(powf(2.0f, -inf), 0.0f);
  EXPECT_EQ(powf(inf, -2.0f), 0.0f);
  EXPECT_EQ(powf(2.0f, 10.0f), 1024.0f);
  // 1e60 and, below, -1e90 lie beyond the largest float, about 3.4e38, so the results overflow to
  // infinity with the sign of the true answer.
  EXPECT_EQ(powf(1e30f, 2.0f), inf);
  EXPECT_EQ(powf(-1e30f, 3.0f), -inf);
}

}  // namespace
