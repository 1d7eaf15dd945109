#include "engine/core/ProgrammerError.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {
namespace {
// One process-wide chain, like the log's sink: the innermost trap catches.
ProgrammerErrorTrap*& CurrentTrap() {
  static ProgrammerErrorTrap* trap = nullptr;
  return trap;
}
}  // namespace

bool StopsOnProgrammerErrors() {
#if WB_STOP_ON_PROGRAMMER_ERRORS
  return true;
#else
  return false;
#endif
}

void ProgrammerError(std::string_view message) {
  if (ProgrammerErrorTrap* trap = CurrentTrap()) {
    trap->messages.emplace_back(message);
  } else if (StopsOnProgrammerErrors()) {
    // Straight to standard error: a capturing log sink would swallow the reason for the stop.
    std::fprintf(stderr, "programmer error: %.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
  }
  Log::Error(message);
}

ProgrammerErrorTrap::ProgrammerErrorTrap() : previous(CurrentTrap()) { CurrentTrap() = this; }

ProgrammerErrorTrap::~ProgrammerErrorTrap() { CurrentTrap() = previous; }

bool ProgrammerErrorTrap::Caught(std::string_view fragment) const {
  for (const auto& m : messages)
    if (m.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
