#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's error log: one line per fault on standard error. Tests install a sink to capture it.
class Log {
 public:
  using Sink = std::function<void(std::string_view line)>;

  // Reports one fault. Bad data names its file and key in the message.
  static void Error(std::string_view message);
  // Plain information for tools (start-up notes); also standard error, never captured as a fault.
  static void Info(std::string_view message);

  // Replaces the sink; returns the previous one. An empty sink restores standard error.
  static Sink SetSink(Sink sink);
  // Number of errors reported since start (used by the soak and by tests).
  static long ErrorCount();
};

// Captures every error reported while it lives; restores the previous sink afterwards.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return lines; }
  bool Contains(std::string_view fragment) const;
  void Clear() { lines.clear(); }

 private:
  std::vector<std::string> lines;
  Log::Sink previous;
};

}  // namespace engine
