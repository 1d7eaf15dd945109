// Inputs that made a game reader of outside data crash under fuzzing, replayed through the same
// harness as the fuzz targets: each must now be reported, and the game go on.
#include <gtest/gtest.h>

#include "fuzz/GameHarness.h"

namespace {

std::string Nested(size_t n) { return std::string(n, '[') + std::string(n, ']'); }

// A preference file nesting 100000 arrays was read, and writing the store back recursed once per
// level and overflowed the stack. Its save file beside it, with no save members, still loads.
TEST(GameFuzzRegression, DeeplyNestedPreferencesAreReadAsEmpty) {
  engine::LogCapture log;
  EXPECT_TRUE(fuzzing::RunSave(R"({"Music":)" + Nested(100000) + "}"));
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("prefs.json: nested deeper than 100 levels; read as empty")) << log.Lines().front();
}

}  // namespace
