#include "platform/core/Log.h"

#include <cstdio>

namespace stomp {

namespace {
Log::ClockFn& clockFn() {
  static Log::ClockFn fn;
  return fn;
}
Log::SinkFn& sinkFn() {
  static Log::SinkFn fn;
  return fn;
}
}  // namespace

void Log::setClock(ClockFn clock) { clockFn() = std::move(clock); }
void Log::setSink(SinkFn sink) { sinkFn() = std::move(sink); }

std::string Log::format(LogLevel level, std::string_view text) {
  double t = 0.0;
  long long f = 0;
  if (clockFn()) clockFn()(t, f);
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "[t=%.3f f=%lld] ", t, f);
  std::string line(prefix);
  if (level == LogLevel::Warning) line += "warning: ";
  if (level == LogLevel::Error) line += "error: ";
  line += text;
  return line;
}

void Log::write(LogLevel level, std::string_view text) {
  const std::string line = format(level, text);
  if (sinkFn()) {
    sinkFn()(level, line);
    return;
  }
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

LogCapture::LogCapture() {
  Log::setSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
LogCapture::~LogCapture() { Log::setSink({}); }

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace stomp
