#pragma once
// What the machine offers, read from the operating system.
#include <string>

namespace stomp {

/// What the machine offers, for choosing the default quality.
struct SystemInfo {
  /// Total memory in MB: meminfo's MemTotal, else the page count; 0 if neither can be read.
  static int totalMemoryMB(const std::string& meminfo = "/proc/meminfo");
  /// MemTotal of a meminfo text in MB; -1 when the line is missing or unreadable.
  static int parseMemTotalMB(const std::string& text);
};

}  // namespace stomp
