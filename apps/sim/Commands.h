#pragma once
#include "apps/cli/CommandLine.h"
#include "apps/cli/SharedOptions.h"

namespace sim {

using cli::Args;

// Bounds of the numbers a command line gives: each far above any sensible run, so that a slip is
// refused with a message instead of running for days or asking for memory by the gigabyte.
inline constexpr double kMaxMatchSeconds = 24 * 3600.0;  // a day of match time
inline constexpr double kMaxSoakMinutes = 24 * 60.0;     // per level
inline constexpr long kMaxSeeds = 10000;                  // every seed is three matches per level
inline constexpr long kMaxJobs = 256;                     // child processes at once

inline constexpr cli::FloatOption kSeconds{"--seconds", 0, kMaxMatchSeconds};
inline constexpr cli::FloatOption kIdleSeconds{"--idle-seconds", 0, kMaxMatchSeconds};
inline constexpr cli::FloatOption kMinutes{"--minutes", 0, kMaxSoakMinutes};
inline constexpr cli::IntOption kSeeds{"--seeds", 1, kMaxSeeds};
inline constexpr cli::IntOption kJobs{"--jobs", 1, kMaxJobs};

// Each command returns the process exit status; JSON goes to standard output, faults to standard error.
int Validate(const Args& args);
int Dump(const Args& args);
int ClearUserData(const Args& args);
int Play(const Args& args);
int Soak(const Args& args);
int Balance(const Args& args);

}  // namespace sim
