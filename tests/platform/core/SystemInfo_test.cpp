/*
 * Checks how total memory is read from meminfo-style text and that the live query gives a positive
 * figure.
 */
#include "platform/core/SystemInfo.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace stomp;

TEST(SystemInfo, ReadsMemTotalInMegabytes) {
  // kB become MB by dividing by 1024, so 8048640 gives 7860; a missing line or a value without
  // digits gives -1.
  const std::vector<std::pair<std::string, int>> cases = {
      {"MemTotal:        8048640 kB\nMemFree: 1 kB\n", 7860},
      {"MemFree: 1 kB\nMemTotal: 716800 kB\n", 700},
      {"MemTotal: lots\n", -1},
      {"MemFree: 1 kB\n", -1},
      {"", -1}};
  for (const auto& [text, mb] : cases) EXPECT_EQ(SystemInfo::parseMemTotalMB(text), mb) << text;
  EXPECT_GT(SystemInfo::totalMemoryMB(), 0);
  // A missing meminfo falls back to the system's page count.
  EXPECT_GT(SystemInfo::totalMemoryMB("/nonexistent/meminfo"), 0);
}
