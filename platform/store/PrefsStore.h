#pragma once
// The persistent key-value store of 32-bit integers, 32-bit floats and strings, on SQLite.
// Every write is committed at once. Absent keys, and keys holding another type, read as
// 0, 0.0 or "". Keys are case-sensitive.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace stomp {

class PrefsStore {
 public:
  using Entry = std::variant<int32_t, float, std::string>;

  // Opens (or creates) the store in `path`; ":memory:" keeps it in memory. A file that is
  // not a readable store is moved aside to PATH.broken-N with a logged warning.
  explicit PrefsStore(const std::string& path = ":memory:");
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int32_t GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  std::string GetString(std::string_view key) const;
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  const std::map<std::string, Entry, std::less<>>& entries() const { return cache_; }
  const std::string& path() const { return path_; }
  // "key = int 3" / "key = float 0.5" / "key = string \"x\"", one line per key.
  std::string dump() const;

  // The data directory: --data-dir, else $XDG_DATA_HOME/stomptown, else ~/.local/share/stomptown.
  static std::string defaultDataDir();
  static constexpr const char* kFileName = "prefs.sqlite";

 private:
  bool open();
  void write(std::string_view key, const Entry& value);
  void exec(const char* sql);
  std::string path_;
  sqlite3* db_ = nullptr;
  std::map<std::string, Entry, std::less<>> cache_;
};

std::string formatFloat(float f);

}  // namespace stomp
