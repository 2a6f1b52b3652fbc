/*
 * Builds each log line from a clock prefix, a level word and the text, then hands it to the sink,
 * or to the standard streams when none is set. info, warning and error all pass through write,
 * which calls format first. The sink and the weakly held clock are shared by the whole program,
 * and LogCapture takes over the sink while it lives.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace stomp {

namespace {
// The watched clock; other threads may log while the main thread steps a runtime.
std::mutex& clockMutex() {
  // A function-local static is built on first use, so logging works even while other globals are
  // being initialised.
  static std::mutex m;
  return m;
}
std::weak_ptr<const Log::ClockFn>& clockFn() {
  static std::weak_ptr<const Log::ClockFn> fn;
  return fn;
}
Log::SinkFn& sinkFn() {
  static Log::SinkFn fn;
  return fn;
}
}  // namespace

void Log::setClock(std::weak_ptr<const ClockFn> clock) {
  std::lock_guard lock(clockMutex());
  clockFn() = std::move(clock);
}
void Log::setSink(SinkFn sink) { sinkFn() = std::move(sink); }

std::string Log::format(LogLevel level, std::string_view text) {
  double t = 0.0;
  long long f = 0;
  std::shared_ptr<const ClockFn> clock;
  {
    std::lock_guard lock(clockMutex());
    clock = clockFn().lock();
  }
  // Called outside the lock; the shared_ptr keeps the clock alive until it returns. With no clock
  // the prefix reads [t=0.000 f=0].
  if (clock && *clock) (*clock)(t, f);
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
  // Warnings and errors go to standard error; flushing both keeps a shared log in order.
  FILE* out = level == LogLevel::Info ? stdout : stderr;
  if (out == stderr) std::fflush(stdout);
  std::fputs(line.c_str(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

std::string escapeForLog(std::string_view text, size_t maxBytes) {
  // Cut before escaping, so maxBytes limits input bytes and the result can be longer: 300 bytes at
  // the default give 256 escaped ones, then "... (300 bytes)".
  const std::string_view shown = text.substr(0, maxBytes);
  std::string out;
  out.reserve(shown.size());
  for (char c : shown) {
    // Compared as unsigned, because a signed char from 0x80 up would be negative and count as
    // below 0x20; UTF-8 bytes therefore pass unchanged.
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      default:
        if (u < 0x20 || u == 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", u);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string quotedForLog(std::string_view text) {
  // Built by appending: GCC 12 raises a false -Wrestrict on a literal plus a temporary.
  std::string q = "\"";
  q += escapeForLog(text);
  q += '"';
  return q;
}

LogCapture::LogCapture() {
  Log::setSink([this](LogLevel, const std::string& line) { lines_.push_back(line); });
}
// The sink holds this object's pointer, so it is removed before lines_ is destroyed. Default
// output returns, not a sink set earlier.
LogCapture::~LogCapture() { Log::setSink({}); }

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

int LogCapture::count(std::string_view fragment) const {
  int n = 0;
  for (const auto& l : lines_)
    if (l.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace stomp
