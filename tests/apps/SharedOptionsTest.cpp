#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string out;  // standard output and standard error together
};

Outcome Execute(const std::string& command) {
  Outcome run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The fault from "option ..." to the end of its line.
std::string Fault(const std::string& out) {
  const size_t at = out.find("option ");
  if (at == std::string::npos) return "";
  return out.substr(at, out.find('\n', at) - at);
}

// An option both programs take is one definition: the same bad value is refused by both, before any
// window opens, in the same words.
TEST(SharedOptions, TheGameAndTheToolRefuseABadValueInTheSameWords) {
  const struct {
    std::string args, fragment;
  } cases[] = {
      {"--seed -1", "option --seed needs an integer from 0 to 9007199254740991, not \"-1\""},
      {"--seed 9007199254740992", "--seed needs an integer"},
      {"--level 11", "option --level needs an integer from 1 to 10, not \"11\""},
      {"--level 4294967297", "--level needs an integer"},
      {"--level-file", "option --level-file needs a value"},
      {"--record", "option --record needs a value"},
  };
  for (const auto& c : cases) {
    const Outcome game = Execute(std::string(WB_GAME_BINARY) + " " + c.args);
    const Outcome sim = Execute(std::string(WB_SIM_BINARY) + " play " + c.args);
    EXPECT_EQ(game.status, 2) << c.args << ": " << game.out;
    EXPECT_EQ(sim.status, 2) << c.args << ": " << sim.out;
    EXPECT_NE(Fault(game.out).find(c.fragment), std::string::npos) << c.args << ": " << game.out;
    EXPECT_EQ(Fault(game.out), Fault(sim.out)) << c.args;
  }
}

}  // namespace
