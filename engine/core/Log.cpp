#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
// The log is the one process-wide facility of the runtime: faults can be found anywhere, even
// before a scene exists, and they must all reach the same place.
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
long& Errors() {
  static long count = 0;
  return count;
}
}  // namespace

void Log::Error(std::string_view message) {
  ++Errors();
  if (auto& sink = CurrentSink()) {
    sink(message);
    return;
  }
  std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
}

void Log::Info(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

long Log::ErrorCount() { return Errors(); }

LogCapture::LogCapture() {
  previous = Log::SetSink([this](std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::SetSink(std::move(previous)); }

bool LogCapture::Contains(std::string_view fragment) const {
  for (const auto& line : lines)
    if (line.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
