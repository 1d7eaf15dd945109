#include <gtest/gtest.h>

#include <string>

#include "apps/CommandRun.h"

namespace {

using Outcome = testutil::CommandRun;
using testutil::RunCommand;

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
      // Plain decimal only, and a space is refused wherever it stands.
      {"--level 0x3", "option --level needs an integer from 1 to 10, not \"0x3\""},
      {"--level +3", "not \"+3\""},
      {"--level ' 3'", "not \" 3\""},
      {"--level '3 '", "not \"3 \""},
      {"--seed 1e3", "not \"1e3\""},
      {"--level 1 --level 2", "option --level is given twice"},
      {"--seed 1 --seed 1", "option --seed is given twice"},
  };
  for (const auto& c : cases) {
    const Outcome game = RunCommand(std::string(WB_GAME_BINARY) + " " + c.args);
    const Outcome sim = RunCommand(std::string(WB_SIM_BINARY) + " play " + c.args);
    EXPECT_EQ(game.status, 2) << c.args << ": " << game.out;
    EXPECT_EQ(sim.status, 2) << c.args << ": " << sim.out;
    EXPECT_NE(Fault(game.out).find(c.fragment), std::string::npos) << c.args << ": " << game.out;
    EXPECT_EQ(Fault(game.out), Fault(sim.out)) << c.args;
  }
}

}  // namespace

namespace {

// Windowed-only numbers take the same plain decimals.
TEST(SharedOptions, TheGamesOwnNumbersArePlainDecimals) {
  for (const char* args : {"--frame-time 1e-45", "--frame-time 0x0.1", "--frame-time ' 0.01'", "--frame-time .5e-1",
                           "--frames 1 --frames 2", "--fps ' 60'", "--msaa 4.0"}) {
    const Outcome game = RunCommand(std::string(WB_GAME_BINARY) + " " + args);
    EXPECT_EQ(game.status, 2) << args << ": " << game.out;
    EXPECT_NE(Fault(game.out).find("option --"), std::string::npos) << args << ": " << game.out;
  }
}

}  // namespace
