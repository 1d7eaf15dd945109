#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace testutil {

// How a command line ended and what it printed.
struct CommandRun {
  int status = -1;
  std::string out;  // standard output and standard error together
};

inline CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace testutil
