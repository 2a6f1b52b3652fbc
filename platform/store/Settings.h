#pragma once
// The settings file: settings.json in the data directory, read once at start-up. Every field
// has a default, so a missing file, a missing field or a field of the wrong type leaves the
// default in place; a file that is not JSON is logged and changes nothing.
#include <string>

namespace stomp {

struct Settings {
  // Outbound links of the menu.
  std::string facebookUrl = "https://www.facebook.com/stomptowngame";
  std::string youtubeUrl = "https://www.youtube.com/@stomptowngame";
  std::string googleUrl = "https://groups.google.com/g/stomptown";
  std::string alternativeStoreUrl = "https://www.amazon.com/s?k=Stomptown";
  // The menu's alternative-store flavour.
  bool alternativeStore = false;

  // The settings in effect: the last successful load, else the defaults.
  static const Settings& current();
  // Reads `path` over the current settings. False (with a logged reason) when the file is
  // missing or unreadable; the current settings then stay as they were.
  static bool load(const std::string& path);
  // Parses JSON text over `base`; false (and base untouched) when it is not a JSON object.
  static bool parse(const std::string& text, Settings& base, std::string& error);
  // Back to the defaults (tests).
  static void reset();
  static constexpr const char* kFileName = "settings.json";
};

}  // namespace stomp
