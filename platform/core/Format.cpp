/*
 * Number and letter-case conversions for text, each returning a new string.
 */
#include "platform/core/Format.h"

#include <cctype>

#include <charconv>

namespace stomp {

std::string formatFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

std::string upperCase(std::string_view s) {
  std::string out(s);
  // The cast matters: toupper is undefined for negative char values.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace stomp
