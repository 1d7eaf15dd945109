// sim: the headless command-line tool. Validates assets, dumps levels, plays matches.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "apps/sim/Commands.h"
#include "engine/core/Log.h"

namespace {

// The text holds a percent sign ("95% with an outcome"), so it must be printed through "%s" or
// fputs, never as a format string itself. Nothing ties it to the tables in main: a new command or
// option has to be described here by hand.
constexpr const char* kUsage =
    "usage: sim COMMAND [options]\n"
    "  validate                         load every asset and every level; report each fault\n"
    "  dump --level N | --level-file F  print the generated level as JSON\n"
    "  play --level N | --level-file F  play a match headless; prints the outcome as JSON\n"
    "       [--script F | --bot NAME] [--seconds S] [--seed K] [--trace F] [--record F]\n"
    "       --record writes the match as a script (its seed, frame times and pointer) to replay;\n"
    "       a recording from the game's first frame (waybound --record) needs no --level and replays\n"
    "       to its recorded end, failing unless the outcome and state hash are the recorded ones\n"
    "       bots: greedy (plays like a sensible human at human pace), novice (a new player: slow to\n"
    "       decide, sometimes a poor target, never feeds nor erases), ai (the computer player's own\n"
    "       rule and pace on the human side)\n"
    "  soak [--minutes M] [--bot NAME] [--seed K]\n"
    "                                   every level back to back, M match minutes each (default 30);\n"
    "                                   reports memory, errors and the slowest frame\n"
    "  balance [--levels A-B] [--seeds N] [--seconds S] [--idle-seconds I] [--jobs J] [--json]\n"
    "                                   per level (default 1-10) and seed (default 10 seeds, from 1), matches\n"
    "                                   of S match seconds at most (default 600; I, default 1200, for the\n"
    "                                   human who does nothing), each in a freshly booted\n"
    "                                   game: the greedy bot, the novice bot, a human who does nothing, and on symmetric\n"
    "                                   levels the \"ai\" bot (the computer player's rule and pace on the\n"
    "                                   human side) against the computer player. A level is symmetric when\n"
    "                                   it has one computer player whose buildings mirror the human's\n"
    "                                   (z to -z, or x,z to -x,-z; same levels, kinds and numbers) and the\n"
    "                                   neutral buildings and shown obstacle parts mirror onto their own\n"
    "                                   kind. Prints a table and per-level medians (the bot's over its\n"
    "                                   wins), or JSON with --json; J matches run at once in child\n"
    "                                   processes (default 1); each match has its own fresh data folder.\n"
    "                                   Fails unless every match ends: of the greedy and novice bots'\n"
    "                                   matches, 95% with an outcome within 300 s and none without one at\n"
    "                                   600 s (each named); with S below 600 that check is not made\n"
    "  clear-user-data                  delete the save file and the preference store; fails when there\n"
    "                                   is neither, or a running game holds the folder\n"
    "options: --data-dir D (persistent data folder; default: a fresh temporary folder)\n"
    "         --assets A   (use another copy of the authored assets folder)\n";

}  // namespace

// Options are checked twice: Parse knows the flags of all commands together, then the chosen
// command's own list narrows them. For example "sim soak --levels 1-3" passes the first check and
// is refused by the second. Faults found here return 2 with the usage on stderr; otherwise the
// exit code is the command's own.
int main(int argc, char** argv) {
  using cli::Flag;
  // Must hold every option that a row of the command table lists, since parsing comes before the
  // command is looked up. Where a command reads an option through a constant such as
  // sim::kMinutes, its name is taken from that constant, so both use one spelling.
  const Flag flags[] = {{"--data-dir"}, {"--assets"}, {cli::kLevel.name}, cli::kLevelFile, {cli::kSeed.name},
                        {"--help", false}, {"--script"}, {sim::kSeconds.name}, {"--trace"}, cli::kRecord,
                        {sim::kMinutes.name}, {"--bot"}, {"--levels"}, {sim::kSeeds.name}, {sim::kIdleSeconds.name},
                        {sim::kJobs.name}, {"--json", false}};
  // argv[1] is read as the command further down, so it has to exist.
  if (argc < 2) {
    std::fprintf(stderr, "sim: no command given\n%s", kUsage);
    return 2;
  }
  std::string error;
  // The 2 skips the program name and the command, so options are read from the third argument on.
  auto args = cli::Args::Parse(argc, argv, 2, flags, error);
  if (!args) {
    std::fprintf(stderr, "sim: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  const std::string command = argv[1];
  // In "sim --help" the flag stands in the command's place and is not among the parsed options, so
  // it is recognised here as a command. Help that was asked for goes to stdout with exit code 0.
  if (command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Each command and the options it reads: any other is refused, never silently ignored.
  using Run = int (*)(const sim::Args&);
  struct Command {
    std::string_view name;
    Run run;
    // Only the options peculiar to the command; --data-dir and --assets are added for every
    // command before the check.
    std::vector<std::string_view> options;
  };
  const std::string_view level = cli::kLevel.name, file = cli::kLevelFile.name, seed = cli::kSeed.name;
  // An empty list still leaves the two shared options: "sim validate --seed 3" is refused, "sim
  // validate --assets A" runs.
  const Command commands[] = {
      {"validate", &sim::Validate, {}},
      {"dump", &sim::Dump, {level, file}},
      {"play", &sim::Play, {level, file, seed, "--script", "--bot", sim::kSeconds.name, "--trace", cli::kRecord.name}},
      {"soak", &sim::Soak, {sim::kMinutes.name, "--bot", seed}},
      {"balance", &sim::Balance,
       {"--levels", sim::kSeeds.name, sim::kSeconds.name, sim::kIdleSeconds.name, sim::kJobs.name, "--json"}},
      {"clear-user-data", &sim::ClearUserData, {}},
  };
  for (const Command& c : commands) {
    if (c.name != command) continue;
    // Has to come before the option check: --help is in no command's list and would be refused
    // there. So "sim play --help" prints the usage and plays nothing.
    if (args->Has("--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A copy, because the table is const and its row must not grow.
    std::vector<std::string_view> allowed = c.options;
    allowed.insert(allowed.end(), {"--data-dir", "--assets"});
    // Yields the name of an option outside the list, or nothing when all of them belong to the
    // command.
    if (auto other = args->FirstNotIn(allowed)) {
      std::fprintf(stderr, "sim %s: option %s does not apply to this command\n%s", command.c_str(), other->c_str(), kUsage);
      return 2;
    }
    return c.run(*args);
  }
  // Reached only when no row of the table bears the name, since a matching row returns from inside
  // the loop.
  std::fprintf(stderr, "sim: unknown command \"%s\"\n%s", command.c_str(), kUsage);
  return 2;
}
