#pragma once
#include "apps/sim/Args.h"

namespace sim {

// Each command returns the process exit status; JSON goes to standard output, faults to standard error.
int Validate(const Args& args);
int Dump(const Args& args);
int ClearUserData(const Args& args);
int Play(const Args& args);
int Soak(const Args& args);
int Balance(const Args& args);

}  // namespace sim
