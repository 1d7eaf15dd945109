// Inputs that made a reader crash (or trip a sanitizer) under fuzzing, replayed through the same
// harness: each must now be refused with one error naming the file and the key.
#include <gtest/gtest.h>

#include <ostream>
#include <fstream>
#include <sstream>

#include "fuzz/Harness.h"

namespace {

using Runner = bool (*)(std::string_view);

std::string ReadData(const std::string& name) {
  std::ifstream in(std::string(WB_FUZZ_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Repeat(std::string_view part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// Children nested n levels below the root.
std::string NestedTemplate(size_t n) { return Repeat(R"({"children":[)", n) + "{}" + Repeat("]}", n); }
// A root node with n decorators above an idle task.
std::string NestedTree(size_t n) {
  return R"({"root":)" + Repeat(R"({"type":"Invert","child":)", n) + R"({"type":"Idle"})" + Repeat("}", n) + "}";
}
// A raw JSON field holding n nested arrays.
std::string NestedRecord(size_t n) { return R"({"extra":)" + Repeat("[", n) + Repeat("]", n) + "}"; }

struct Case {
  const char* name;
  Runner run;
  std::string input;
  const char* error;  // fragment of the one expected error line: the file, the key, the fault
};
// The case by its name in test names and failure messages, not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FuzzRegression : public testing::TestWithParam<Case> {};

TEST_P(FuzzRegression, RefusedWithOneError) {
  const Case& c = GetParam();
  engine::LogCapture log;
  EXPECT_FALSE(c.run(c.input));
  ASSERT_EQ(log.Lines().size(), 1u) << (log.Lines().empty() ? "" : log.Lines().front());
  EXPECT_TRUE(log.Contains(c.error)) << log.Lines().front();
}

// Deep enough to exhaust the stack of any build before nesting was limited.
constexpr size_t kDeep = 100000;

INSTANTIATE_TEST_SUITE_P(
    Saved, FuzzRegression,
    testing::Values(
        // A number with a zero fraction at 2^63 / 2^64 passed the range check (max rounds up as a
        // double) and its conversion to the integer was undefined.
        Case{"Int64FromFloat", fuzzing::RunRecord, ReadData("fuzz_record/int64-from-float-2p63.json"),
             "FuzzInput/Input: limits.big: integer out of range"},
        Case{"UInt64FromFloat", fuzzing::RunRecord, ReadData("fuzz_record/uint64-from-float-2p64.json"),
             "FuzzInput/Input: limits.huge: integer out of range"},
        // A number beyond a double: nlohmann reports it as out_of_range, which the store's parse did
        // not catch, so the exception ended the program.
        Case{"RecordNumberOverflow", fuzzing::RunRecord, ReadData("fuzz_record/crash-number-overflow.json"),
             "FuzzInput/Input: (root): not valid JSON (a number out of range)"},
        Case{"TemplateNumberOverflow", fuzzing::RunTemplate, ReadData("fuzz_template/number-overflow.json"),
             "FuzzInput/Input: (root): not valid JSON (a number out of range)"},
        // Readers recursed once per level of nesting and overflowed the stack.
        Case{"DeepTemplate", fuzzing::RunTemplate, NestedTemplate(kDeep), "children nested deeper than 100 levels"},
        Case{"DeepTree", fuzzing::RunBehaviorTree, NestedTree(kDeep), "nodes nested deeper than 100 levels"},
        Case{"DeepRawJson", fuzzing::RunRecord, NestedRecord(kDeep), "FuzzInput/Input: extra: nested deeper than 100 levels"}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// The limit refuses only what would be unsafe: nesting at the limit still reads.
TEST(FuzzRegressionLimits, NestingAtTheLimitIsRead) {
  engine::LogCapture log;
  EXPECT_TRUE(fuzzing::RunTemplate(NestedTemplate(engine::kMaxNesting - 1)));
  EXPECT_TRUE(fuzzing::RunBehaviorTree(NestedTree(engine::kMaxNesting - 1)));
  EXPECT_TRUE(fuzzing::RunRecord(NestedRecord(engine::kMaxNesting)));
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

}  // namespace
