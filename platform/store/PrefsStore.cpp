#include "platform/store/PrefsStore.h"

#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Log.h"

namespace stomp {

namespace fs = std::filesystem;

std::string formatFloat(float f) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

std::string PrefsStore::defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/stomptown";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/stomptown";
  return "./stomptown-data";
}

PrefsStore::PrefsStore(const std::string& path) : path_(path) {
  if (path_ != ":memory:") {
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
  }
  if (open()) return;
  if (path_ != ":memory:") {
    std::string aside;
    for (int n = 1;; ++n) {
      aside = path_ + ".broken-" + std::to_string(n);
      if (!fs::exists(aside)) break;
    }
    std::error_code ec;
    fs::rename(path_, aside, ec);
    Log::warning("store " + path_ + " could not be read; moved it aside to " + aside + " and started empty");
    if (open()) return;
  }
  Log::error("store " + path_ + " cannot be opened; keeping settings in memory for this run");
  path_ = ":memory:";
  open();
}

PrefsStore::~PrefsStore() {
  if (db_) sqlite3_close(db_);
}

void PrefsStore::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    Log::error(std::string("store: ") + (err ? err : "unknown error") + " in: " + sql);
    sqlite3_free(err);
  }
}

bool PrefsStore::open() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  cache_.clear();
  if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  const char* schema =
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
      " ivalue INTEGER, fvalue REAL, svalue TEXT)";
  if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  exec("PRAGMA synchronous=FULL");
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, kind, ivalue, fvalue, svalue FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!k) continue;
    switch (sqlite3_column_int(st, 1)) {
      case 0: cache_[k] = static_cast<int32_t>(sqlite3_column_int64(st, 2)); break;
      case 1: cache_[k] = static_cast<float>(sqlite3_column_double(st, 3)); break;
      default: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        cache_[k] = std::string(s ? s : "");
      }
    }
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    sqlite3_close(db_);
    db_ = nullptr;
    cache_.clear();
    return false;
  }
  return true;
}

void PrefsStore::write(std::string_view key, const Entry& value) {
  cache_[std::string(key)] = value;
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  const char* sql = "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
    Log::error(std::string("store: ") + sqlite3_errmsg(db_));
    return;
  }
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
  if (auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int64(st, 3, *i);
  if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(st, 4, *f);
  if (auto* s = std::get_if<std::string>(&value))
    sqlite3_bind_text(st, 5, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) Log::error(std::string("store: write failed: ") + sqlite3_errmsg(db_));
  sqlite3_finalize(st);
}

int32_t PrefsStore::GetInt(std::string_view key) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return 0;
  auto* v = std::get_if<int32_t>(&it->second);
  return v ? *v : 0;
}

float PrefsStore::GetFloat(std::string_view key) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return 0.0f;
  auto* v = std::get_if<float>(&it->second);
  return v ? *v : 0.0f;
}

std::string PrefsStore::GetString(std::string_view key) const {
  auto it = cache_.find(key);
  if (it == cache_.end()) return {};
  auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string();
}

void PrefsStore::SetInt(std::string_view key, int32_t value) { write(key, value); }
void PrefsStore::SetFloat(std::string_view key, float value) { write(key, value); }
void PrefsStore::SetString(std::string_view key, std::string_view value) { write(key, std::string(value)); }
bool PrefsStore::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(st) != SQLITE_DONE) Log::error(std::string("store: delete failed: ") + sqlite3_errmsg(db_));
  sqlite3_finalize(st);
}

void PrefsStore::DeleteAll() {
  cache_.clear();
  if (db_) exec("DELETE FROM prefs");
}

std::string PrefsStore::dump() const {
  std::string out;
  for (const auto& [k, v] : cache_) {
    out += k + " = ";
    if (auto* i = std::get_if<int32_t>(&v)) out += "int " + std::to_string(*i);
    else if (auto* f = std::get_if<float>(&v)) out += "float " + formatFloat(*f);
    else out += "string \"" + std::get<std::string>(v) + "\"";
    out += "\n";
  }
  return out;
}

}  // namespace stomp
