/*
 * Reports a failed check, then flushes standard output before aborting, since abort may drop
 * buffered text.
 */
#include "platform/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace stomp {

void assertFailed(const char* condition, const char* message, const char* file, int line) {
  std::fprintf(stderr, "assertion failed at %s:%d: %s (%s)\n", file, line, condition, message);
  std::fflush(stdout);
  std::abort();
}

}  // namespace stomp
