#pragma once
// The settings file: settings.json in the data directory, read once at start-up into the
// runtime's Settings (Runtime::settings()). The platform only reads the file; what a field
// means, and its default, belong to the code that reads it. A file that is not a JSON object
// is logged and changes nothing.
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace stomp {

/// The optional settings.json of the data directory: top-level fields read with fallbacks.
class Settings {
 public:
  /// Reads `path` over the current values. False (with a logged reason) when the file is
  /// missing or unreadable; the values then stay as they were.
  bool load(const std::string& path);
  /// Parses JSON text over `base`: its top-level fields replace base's. False (and base
  /// untouched) when it is not a JSON object.
  static bool parse(const std::string& text, Settings& base, std::string& error);

  /// The file set this top-level field.
  bool has(std::string_view key) const { return values_.find(key) != values_.end(); }
  /// A missing field gives the fallback; a field of another type is logged and gives the
  /// fallback too, so one bad field does not spoil the rest of the file.
  std::string getString(std::string_view key, const std::string& fallback) const;
  /// The same for a true/false field.
  bool getBool(std::string_view key, bool fallback) const;
  /// The same for a number field.
  double getNumber(std::string_view key, double fallback) const;

  /// Back to an empty file (tests).
  void reset() { values_.clear(); }
  /// The file's name in the data directory.
  static constexpr const char* kFileName = "settings.json";

 private:
  // Numbers are kept as double; arrays, objects and null only as present (monostate).
  using Value = std::variant<std::monostate, bool, double, std::string>;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace stomp
