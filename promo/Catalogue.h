#pragma once
// The catalogue of the maker's other games, as the start-up reads it: a count "pocet" and two
// arrays "data" -> "adresy" (store ids) and "data" -> "obrazky" (banner image addresses).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace stomp {

struct Catalogue {
  // The most entries one catalogue may name; more is damage, not banners.
  static constexpr int kMaxEntries = 64;
  int count = 0;
  std::vector<std::string> ids;     // "adresy", `count` entries ("" where not text)
  std::vector<std::string> images;  // "obrazky", `count` entries ("" where not text)
};

// "pocet" read as a whole number from a number or a numeric string; 0 when missing, negative
// or not a number. The count used is that, bounded by both arrays' lengths and kMaxEntries.
int catalogueCount(const nlohmann::json& doc);
Catalogue readCatalogue(const nlohmann::json& doc);

// Outside text for one log line: control characters dropped, at most `maxBytes` kept.
std::string cleanForLog(std::string_view text, size_t maxBytes = 2048);

}  // namespace stomp
