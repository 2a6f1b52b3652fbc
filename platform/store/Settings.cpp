#include "platform/store/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace stomp {

namespace {

Settings& state() {
  static Settings s;
  return s;
}

// A field of the wrong type is reported and skipped; the rest of the file still counts.
void readString(const nlohmann::json& j, const char* key, std::string& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_string()) {
    Log::warning(std::string("settings: \"") + key + "\" must be a string; keeping \"" + out + "\"");
    return;
  }
  out = it->get<std::string>();
}

void readBool(const nlohmann::json& j, const char* key, bool& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (!it->is_boolean()) {
    Log::warning(std::string("settings: \"") + key + "\" must be true or false; keeping " + (out ? "true" : "false"));
    return;
  }
  out = it->get<bool>();
}

}  // namespace

const Settings& Settings::current() { return state(); }

void Settings::reset() { state() = Settings(); }

bool Settings::parse(const std::string& text, Settings& base, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "the top level must be an object";
    return false;
  }
  Settings s = base;
  readString(j, "facebookUrl", s.facebookUrl);
  readString(j, "youtubeUrl", s.youtubeUrl);
  readString(j, "googleUrl", s.googleUrl);
  readString(j, "alternativeStoreUrl", s.alternativeStoreUrl);
  readBool(j, "alternativeStore", s.alternativeStore);
  base = s;
  return true;
}

bool Settings::load(const std::string& path) {
  std::string text, error;
  if (!readTextFile(path, text, error)) {
    if (error == "does not exist") {
      Log::info("settings: no " + escapeForLog(path) + ", using the defaults");
      return false;
    }
    Log::error("settings: " + escapeForLog(path) + " " + error + "; the settings stay as they were");
    return false;
  }
  if (!parse(text, state(), error)) {
    Log::error("settings: " + escapeForLog(path) + " is " + error + "; the settings stay as they were");
    return false;
  }
  return true;
}

}  // namespace stomp
