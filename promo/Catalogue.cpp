/*
 * Turns a parsed JSON document into a bounded list of store ids and image addresses, treating
 * wrong types as absent. catalogueCount settles how many entries are usable, and readCatalogue
 * copies that many from both arrays, so an index means the same game in each. cleanForLog stands
 * apart and prepares outside text for logging.
 */
#include "promo/Catalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace stomp {

namespace {

const nlohmann::json* array(const nlohmann::json& doc, const char* name) {
  if (!doc.is_object()) return nullptr;
  auto data = doc.find("data");
  if (data == doc.end() || !data->is_object()) return nullptr;
  auto a = data->find(name);
  return a != data->end() && a->is_array() ? &*a : nullptr;
}

long long declaredCount(const nlohmann::json& doc) {
  if (!doc.is_object()) return 0;
  auto it = doc.find("pocet");
  if (it == doc.end()) return 0;
  if (it->is_number_integer()) return it->get<long long>();
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // Capped before the cast, since converting a double too large for long long is undefined; 2.7
    // becomes 2 and 0.5 becomes 0.
    return std::isfinite(d) && d > 0 ? static_cast<long long>(std::min(d, 1e9)) : 0;
  }
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole string must parse: "12" gives 12, while "12x" and " 12" give 0.
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
  }
  return 0;
}

std::string textAt(const nlohmann::json& a, size_t i) { return a[i].is_string() ? a[i].get<std::string>() : ""; }

}  // namespace

int catalogueCount(const nlohmann::json& doc) {
  const long long declared = declaredCount(doc);
  if (declared <= 0) return 0;
  const nlohmann::json* ids = array(doc, "adresy");
  const nlohmann::json* images = array(doc, "obrazky");
  if (!ids || !images) return 0;
  // A declared 10 with 8 ids and 9 images gives 8.
  const long long n = std::min({declared, static_cast<long long>(ids->size()), static_cast<long long>(images->size()),
                                static_cast<long long>(Catalogue::kMaxEntries)});
  return static_cast<int>(n);
}

Catalogue readCatalogue(const nlohmann::json& doc) {
  Catalogue c;
  c.count = catalogueCount(doc);
  if (c.count == 0) return c;
  // A nonzero count means both arrays were found, so neither pointer is null.
  const nlohmann::json& ids = *array(doc, "adresy");
  const nlohmann::json& images = *array(doc, "obrazky");
  for (size_t i = 0; i < static_cast<size_t>(c.count); ++i) {
    c.ids.push_back(textAt(ids, i));
    c.images.push_back(textAt(images, i));
  }
  return c;
}

std::string cleanForLog(std::string_view text, size_t maxBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes));
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u == 0x7f) continue;
    // Tested before appending, so text of exactly maxBytes gets no marker; the marker comes on top
    // of the cap and gives the raw size.
    if (out.size() >= maxBytes) {
      out += " ... (" + std::to_string(text.size()) + " bytes)";
      break;
    }
    out += ch;
  }
  return out;
}

}  // namespace stomp
