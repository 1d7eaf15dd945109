#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The second error channel: calls that break the runtime's own rules (destroying a transform alone, a
// parent cycle, waiting on an inactive object, a name registered twice), as opposed to bad data or
// files, which stay with Log::Error. Debug and sanitizer builds stop here with the message: the fault
// is in the code and must be fixed. Release builds log it once with Log::Error and the caller returns
// safely, as it would for bad data.
void ProgrammerError(std::string_view message);

// True when this build stops on a programmer error (debug and sanitizer builds).
bool StopsOnProgrammerErrors();

// While one lives, programmer errors are logged and return as in a release build, and kept here,
// so that a test can check the safe path in any build.
class ProgrammerErrorTrap {
 public:
  ProgrammerErrorTrap();
  ~ProgrammerErrorTrap();
  ProgrammerErrorTrap(const ProgrammerErrorTrap&) = delete;
  ProgrammerErrorTrap& operator=(const ProgrammerErrorTrap&) = delete;

  const std::vector<std::string>& Messages() const { return messages; }
  bool Caught(std::string_view fragment) const;

 private:
  friend void ProgrammerError(std::string_view message);
  std::vector<std::string> messages;
  ProgrammerErrorTrap* previous;
};

}  // namespace engine
