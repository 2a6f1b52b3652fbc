/*
 * Formats floats through std::to_chars, which ignores the locale and writes no terminator.
 */
#include "platform/core/Format.h"

#include <charconv>

namespace stomp {

std::string formatFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

}  // namespace stomp
