/*
 * Holds a program's settings as typed values, filled from JSON text and read back by key with a
 * caller's fallback. Loading reads the file and hands its text to the parser, which merges the
 * top-level fields into the same map the getters search. The getters never change that map, so a
 * wrong type is logged again on each read.
 */
#include "platform/store/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace stomp {

std::string Settings::getString(std::string_view key, const std::string& fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  Log::warning("settings: \"" + std::string(key) + "\" must be a string; keeping \"" + fallback + "\"");
  return fallback;
}

bool Settings::getBool(std::string_view key, bool fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<bool>(&it->second)) return *v;
  Log::warning("settings: \"" + std::string(key) + "\" must be true or false; keeping " +
               (fallback ? "true" : "false"));
  return fallback;
}

double Settings::getNumber(std::string_view key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* v = std::get_if<double>(&it->second)) return *v;
  Log::warning("settings: \"" + std::string(key) + "\" must be a number; keeping " + std::to_string(fallback));
  return fallback;
}

bool Settings::parse(const std::string& text, Settings& base, std::string& error) {
  // With exceptions turned off, bad JSON comes back as a discarded value. Both checks come before
  // the first write to base, which is what leaves it untouched on failure.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "the top level must be an object";
    return false;
  }
  for (const auto& [key, value] : j.items()) {
    // An array, object or null leaves v as monostate and still replaces an earlier value: after
    // "a": 3 and then "a": null, has("a") is true but getNumber gives its fallback.
    Value v;
    if (value.is_string()) v = value.get<std::string>();
    else if (value.is_boolean()) v = value.get<bool>();
    else if (value.is_number()) v = value.get<double>();
    base.values_[key] = std::move(v);
  }
  return true;
}

bool Settings::load(const std::string& path) {
  std::string text, error;
  if (!readTextFile(path, text, error)) {
    // The exact wording set by readTextFile matters here: it separates a normal run without a file
    // from a real read error.
    if (error == "does not exist") {
      Log::info("settings: no " + escapeForLog(path) + ", using the defaults");
      return false;
    }
    Log::error("settings: " + escapeForLog(path) + " " + error + "; the settings stay as they were");
    return false;
  }
  if (!parse(text, *this, error)) {
    Log::error("settings: " + escapeForLog(path) + " is " + error + "; the settings stay as they were");
    return false;
  }
  return true;
}

}  // namespace stomp
