/*
 * Finds the machine's memory size, preferring the meminfo text and falling back on sysconf when
 * that cannot be read or parsed.
 */
#include "platform/core/SystemInfo.h"

#include <unistd.h>

#include <climits>
#include <sstream>

#include "platform/core/TextFile.h"

namespace stomp {

int SystemInfo::parseMemTotalMB(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // rfind from position 0 acts as a prefix test, and the 9 below is the length of that prefix.
    if (line.rfind("MemTotal:", 0) != 0) continue;
    std::istringstream fields(line.substr(9));
    long long kb = -1;
    std::string unit;
    if (!(fields >> kb) || kb < 0) return -1;
    fields >> unit;
    if (!unit.empty() && unit != "kB") return -1;
    // Rounds down: 2047 kB gives 1 MB.
    const long long mb = kb / 1024;
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
  }
  return -1;
}

int SystemInfo::totalMemoryMB(const std::string& meminfo) {
  std::string text, why;
  if (readTextFile(meminfo, text, why))
    if (const int mb = parseMemTotalMB(text); mb >= 0) return mb;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying, so the product does not overflow where long has 32 bits.
  const long long mb = static_cast<long long>(pages) * pageSize / (1024 * 1024);
  return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
}

}  // namespace stomp
