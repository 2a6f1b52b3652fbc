#pragma once
// One log for the whole program. Every line goes to the sink; the default sink prints
// "[t=12.345 f=617] text" to standard output with the clock of the runtime that was made or
// stepped last. Each runtime owns its clock; the log only watches it, so a runtime that is
// gone leaves the prefix at zero instead of dangling.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stomp {

/// How serious a line is: warnings and errors carry a "warning: " or "error: " prefix.
enum class LogLevel { Info, Warning, Error };

/// The program's log: every call writes one line through the sink.
class Log {
 public:
  /// Writes a line.
  static void info(std::string_view text);
  /// Writes a line prefixed "warning: ".
  static void warning(std::string_view text);
  /// Writes a line prefixed "error: ".
  static void error(std::string_view text);
  /// Writes a line at `level`.
  static void write(LogLevel level, std::string_view text);

  /// Reads a clock for the prefix: scaled time and frame number.
  using ClockFn = std::function<void(double& time, long long& frame)>;
  /// Watches `clock` for the prefix until it is destroyed (a runtime does this as it steps).
  static void setClock(std::weak_ptr<const ClockFn> clock);

  /// Receives every formatted line in place of standard output.
  using SinkFn = std::function<void(LogLevel, const std::string& line)>;
  /// Replaces the sink; an empty function restores standard output.
  static void setSink(SinkFn sink);
  /// The line as written: the clock prefix, the level's prefix and the text.
  static std::string format(LogLevel level, std::string_view text);
};

/// Outside text (links, script words, file contents) made safe for one log line: control
/// characters, backslashes and quotes are escaped (\n, \x1b, \\, \"), and text longer than
/// `maxBytes` is cut, saying how long it was, so a hostile value cannot forge or flood lines.
std::string escapeForLog(std::string_view text, size_t maxBytes = 256);
/// The same between double quotes: "text".
std::string quotedForLog(std::string_view text);

/// Collects log lines for tests while it lives.
class LogCapture {
 public:
  /// Captures every line from now on in place of the sink.
  LogCapture();
  ~LogCapture();
  /// The lines captured so far.
  const std::vector<std::string>& lines() const { return lines_; }
  /// Some captured line contains `fragment`.
  bool contains(std::string_view fragment) const;
  /// How many captured lines contain `fragment`.
  int count(std::string_view fragment) const;
  /// Forgets the lines captured so far.
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};

}  // namespace stomp
