#include "platform/store/PrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "platform/core/Assert.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/store/DataDirs.h"

// A short guide. Every value lives twice: in `cache_`, which every read uses, and in the table
// `prefs` of the file. A write that changes the cache runs one prepared upsert; outside a
// transaction it commits by itself (WAL, synchronous=NORMAL: in the file, not yet on the disk).
// A Transaction switches the connection to synchronous=FULL for its one commit, so banked
// progress is flushed to the disk when the commit returns.
//
// [SECTION] helpers
// [SECTION] opening, repairing, moving aside
// [SECTION] reads and writes
// [SECTION] transactions

namespace stomp {

namespace fs = std::filesystem;

// [SECTION] helpers

namespace {

constexpr const char* kMemory = ":memory:";
// A repair's copy while it is written, and once it is whole.
constexpr const char* kPartSuffix = ".rebuild-part";
constexpr const char* kRebuiltSuffix = ".rebuild";
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
    " ivalue INTEGER, fvalue REAL, svalue TEXT)";
constexpr const char* kSelectAll = "SELECT key, kind, ivalue, fvalue, svalue FROM prefs";
// An update in place keeps the row id, so the key's index entry is not rewritten.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue,"
    " fvalue = excluded.fvalue, svalue = excluded.svalue";

// A commit writes each page it changed into the log, and a working-value write changes one:
// small pages make that write several times cheaper than the default 4 KB.
constexpr int kPageSize = 1024;
constexpr const char* kPageSizePragma = "PRAGMA page_size=1024";

using Rows = std::vector<std::pair<std::string, PrefsStore::Entry>>;

std::string journalMode(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  std::string mode;
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    if (const unsigned char* t = sqlite3_column_text(st, 0)) mode = reinterpret_cast<const char*>(t);
  sqlite3_finalize(st);
  return mode;
}

// Same type and the same bits: writing -0.0 over 0.0 still reaches the file.
bool sameEntry(const PrefsStore::Entry& a, const PrefsStore::Entry& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

int primary(int rc) { return rc & 0xff; }

int execRc(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

std::string errorText(sqlite3* db, int rc) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// Steps a prepared SELECT of kSelectAll's columns, appending rows until the end or an error;
// the rows read before an error are kept. Returns SQLITE_OK or the error.
int readRows(sqlite3_stmt* st, Rows& rows) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (!k) continue;
    switch (sqlite3_column_int(st, 1)) {
      case 0: {
        // The file may hold any 64-bit integer (an older build, another tool); one that does
        // not fit is refused by name rather than read as its low half.
        const int64_t v = sqlite3_column_int64(st, 2);
        if (v < INT32_MIN || v > INT32_MAX) {
          Log::warning("store: " + quotedForLog(k) + " holds " + std::to_string(v) +
                       ", which is not a 32-bit integer; it is left out and reads as absent");
          break;
        }
        rows.emplace_back(k, static_cast<int32_t>(v));
        break;
      }
      case 1: rows.emplace_back(k, static_cast<float>(sqlite3_column_double(st, 3))); break;
      default: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 4));
        rows.emplace_back(k, std::string(s ? s : ""));
      }
    }
  }
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int readRows(sqlite3* db, Rows& rows) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr);
  if (rc == SQLITE_OK) rc = readRows(st, rows);
  sqlite3_finalize(st);
  return rc;
}

// Every row of a damaged file that can still be read. A scan stops at the first bad page, so
// after one the rows are also looked up one by one: by row id up to the largest (each lookup
// reads only the pages on its own path), and by each key the key index still lists from either
// end. Returns the rows found, whatever failed.
constexpr const char* kSelectRowid = "SELECT key, kind, ivalue, fvalue, svalue FROM prefs WHERE rowid = ?1";
constexpr const char* kSelectKey = "SELECT key, kind, ivalue, fvalue, svalue FROM prefs WHERE key = ?1";
constexpr int64_t kMostRowProbes = 200000;

void salvageRows(sqlite3* db, Rows& rows) {
  if (readRows(db, rows) == SQLITE_OK) return;
  std::map<std::string, PrefsStore::Entry, std::less<>> found(rows.begin(), rows.end());
  auto lookup = [&](const char* sql, auto bind) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return;
    bind(st);
    Rows one;
    readRows(st, one);
    for (auto& [k, v] : one) found.emplace(std::move(k), std::move(v));
    sqlite3_finalize(st);
  };
  auto single = [&](const char* sql, int64_t& out) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW;
    if (ok) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return ok;
  };
  int64_t top = 0;
  if (single("SELECT max(rowid) FROM prefs", top))
    for (int64_t id = 1; id <= std::min(top, kMostRowProbes); ++id)
      lookup(kSelectRowid, [id](sqlite3_stmt* st) { sqlite3_bind_int64(st, 1, id); });
  for (const char* order : {"SELECT key FROM prefs ORDER BY key", "SELECT key FROM prefs ORDER BY key DESC"}) {
    std::vector<std::string> keys;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, order, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        if (const unsigned char* k = sqlite3_column_text(st, 0)) keys.emplace_back(reinterpret_cast<const char*>(k));
    sqlite3_finalize(st);
    for (const std::string& k : keys)
      if (!found.count(k))
        lookup(kSelectKey, [&k](sqlite3_stmt* s) {
          sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        });
  }
  rows.assign(std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

// "ok", or the first complaint of PRAGMA integrity_check.
std::string integrity(sqlite3* db, int& rc) {
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
  std::string first;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      first = t ? t : "";
      std::replace(first.begin(), first.end(), '\n', ' ');  // one log line
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  return first;
}

void bindEntry(sqlite3_stmt* st, std::string_view key, const PrefsStore::Entry& v) {
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_int(st, 2, static_cast<int>(v.index()));
  if (const int32_t* i = std::get_if<int32_t>(&v)) sqlite3_bind_int64(st, 3, *i);
  else sqlite3_bind_null(st, 3);
  if (const float* f = std::get_if<float>(&v)) sqlite3_bind_double(st, 4, *f);
  else sqlite3_bind_null(st, 4);
  if (const std::string* s = std::get_if<std::string>(&v))
    sqlite3_bind_text(st, 5, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
  else sqlite3_bind_null(st, 5);
}

// The first PATH.broken-N that does not exist; false when the names cannot be examined.
bool freeAsideName(const std::string& file, std::string& aside, std::error_code& ec) {
  for (int n = 1; n < 10000; ++n) {
    aside = file + ".broken-" + std::to_string(n);
    if (!fs::exists(aside, ec) && !ec) return true;
    if (ec) return false;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return false;
}

// The write-ahead log belongs to its database file: it goes where the file goes, or a later
// file of the same name would replay it.
void moveCompanions(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::exists(from + "-wal", ec)) fs::rename(from + "-wal", to + "-wal", ec);
  fs::remove(from + "-shm", ec);
}

}  // namespace

std::string PrefsStore::defaultDataDir() { return DataDirs::fromEnvironment().data; }

// [SECTION] opening, repairing, moving aside

PrefsStore::PrefsStore(const std::string& path) : PrefsStore(path, Options{}) {}

PrefsStore::PrefsStore(const std::string& path, Options options) : options_(options), file_(path), path_(path) {
  if (path == kMemory) {
    runInMemory("", {});
    return;
  }
  openFile();
}

PrefsStore::~PrefsStore() { closeDb(); }

void PrefsStore::closeDb() {
  for (sqlite3_stmt** st : {&upsert_, &delete_, &deleteAll_, &selectAll_, &begin_, &commit_, &rollback_, &dataVersion_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void PrefsStore::openFile() {
  std::error_code ec;
  const fs::path parent = fs::path(file_).parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      runInMemory("store: the data directory " + parent.string() + " cannot be used (" + ec.message() +
                      "); keeping settings in memory for this run",
                  {});
      return;
    }
  }
  recoverRepair();
  std::string why;
  switch (tryOpen(file_, why)) {
    case OpenResult::Ok: return;
    case OpenResult::Damaged:
      if (!repair(why)) moveAside(why);
      return;
    case OpenResult::NotADatabase: moveAside(why); return;
    case OpenResult::Unavailable: {
      Rows rows;
      const bool read = readOnlyCopy(rows);
      runInMemory("store " + file_ + " cannot be written now (" + why + "); " +
                      (read ? "loaded its " + std::to_string(rows.size()) + " values read-only, " : "") +
                      "changes of this run are kept in memory and not saved; the file is left as it is",
                  rows);
      return;
    }
  }
}

PrefsStore::OpenResult PrefsStore::tryOpen(const std::string& file, std::string& why) {
  closeDb();
  cache_.clear();
  auto fail = [&](int rc) {
    why = errorText(db_, rc);
    closeDb();
    if (primary(rc) == SQLITE_NOTADB) return OpenResult::NotADatabase;
    if (primary(rc) == SQLITE_CORRUPT) return OpenResult::Damaged;
    return OpenResult::Unavailable;
  };
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  // Only a new file takes it here; an existing one is rewritten below.
  execRc(db_, kPageSizePragma);
  if ((rc = execRc(db_, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
  const std::string check = integrity(db_, rc);
  if (rc != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    why = "integrity check: " + check;
    closeDb();
    return OpenResult::Damaged;
  }
  shrinkPages();
  if ((rc = execRc(db_, kSchema)) != SQLITE_OK) return fail(rc);
  if ((rc = execRc(db_, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc);
  if (!prepareAll()) return fail(sqlite3_errcode(db_));
  path_ = file;
  if (!loadCache(rc)) return fail(rc);
  return OpenResult::Ok;
}

void PrefsStore::shrinkPages() {
  sqlite3_stmt* st = nullptr;
  int pageSize = 0;
  if (sqlite3_prepare_v2(db_, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    pageSize = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  if (pageSize <= kPageSize) return;
  // The page size changes only outside WAL mode, which needs the file to itself: when another
  // copy of the game has it open, leave it for a later start rather than wait.
  sqlite3_busy_timeout(db_, 0);
  const bool alone = execRc(db_, "PRAGMA journal_mode=DELETE") == SQLITE_OK &&
                     sqlite3_get_autocommit(db_) && journalMode(db_) == "delete";
  if (alone && (execRc(db_, kPageSizePragma) != SQLITE_OK || execRc(db_, "VACUUM") != SQLITE_OK))
    Log::warning("store " + path_ + ": could not rewrite it with smaller pages: " + sqlite3_errmsg(db_));
  sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
  execRc(db_, "PRAGMA journal_mode=WAL");
}

bool PrefsStore::prepareAll() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&upsert_, kUpsert},
      {&delete_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM prefs"},
      {&selectAll_, kSelectAll},
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&dataVersion_, "PRAGMA data_version"},
  };
  for (const auto& [st, sql] : statements)
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) != SQLITE_OK) return false;
  return true;
}

bool PrefsStore::loadCache(int& rc) {
  Rows rows;
  rc = readRows(selectAll_, rows);
  if (rc != SQLITE_OK) return false;
  cache_.clear();
  for (auto& [k, v] : rows) cache_.insert_or_assign(std::move(k), std::move(v));
  seenVersion_ = dataVersion();
  return true;
}

bool PrefsStore::repair(std::string& why) {
  Rows rows;
  sqlite3* db = nullptr;
  bool reindexed = false;
  if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, options_.busyTimeoutMs);
    // A damaged index is rebuilt from its table and loses nothing.
    int rc = SQLITE_OK;
    reindexed = execRc(db, "REINDEX") == SQLITE_OK && integrity(db, rc) == "ok" && rc == SQLITE_OK;
    salvageRows(db, rows);
  }
  sqlite3_close(db);
  if (reindexed) {
    std::string again;
    switch (tryOpen(file_, again)) {
      case OpenResult::Ok:
        Log::warning("store " + file_ + " was damaged (" + why + "); rebuilt its index and kept every value");
        return true;
      case OpenResult::Unavailable:
        runInMemory("store " + file_ + " was repaired but cannot be used now (" + again +
                        "); changes of this run are kept in memory and not saved",
                    rows);
        return true;
      default: break;
    }
  }
  // Else a fresh file with every row that can still be read; the damaged one is kept aside.
  // It is built under a name that says it is incomplete and renamed once it is whole, so a
  // kill at any point leaves a state the next open finishes or undoes (finishRepair).
  std::error_code ec;
  const std::string fresh = file_ + kPartSuffix;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fresh + suffix, ec);
  sqlite3* out = nullptr;
  bool built = sqlite3_open_v2(fresh.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
               execRc(out, kPageSizePragma) == SQLITE_OK && execRc(out, kSchema) == SQLITE_OK &&
               execRc(out, "BEGIN") == SQLITE_OK;
  sqlite3_stmt* ins = nullptr;
  if (built) built = sqlite3_prepare_v2(out, kUpsert, -1, &ins, nullptr) == SQLITE_OK;
  for (size_t i = 0; built && i < rows.size(); ++i) {
    bindEntry(ins, rows[i].first, rows[i].second);
    built = sqlite3_step(ins) == SQLITE_DONE;
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  if (built) built = execRc(out, "COMMIT") == SQLITE_OK;
  sqlite3_close(out);
  if (built) {
    fs::rename(fresh, file_ + kRebuiltSuffix, ec);
    built = !ec;
  }
  if (!built) {
    fs::remove(fresh, ec);
    return false;
  }
  std::string aside;
  if (!finishRepair(aside, ec)) {
    std::error_code gone;
    if (fs::exists(file_, gone)) {
      // The damaged file could not be moved: give the copy up, as if there were none.
      fs::remove(file_ + kRebuiltSuffix, gone);
      return false;
    }
    runInMemory("store " + file_ + " was damaged (" + why + "); its repaired copy could not be put in its place (" +
                    ec.message() + "); the next start finishes that, and the " + std::to_string(rows.size()) +
                    " readable values are kept in memory for this run",
                rows);
    return true;
  }
  std::string again;
  if (tryOpen(file_, again) != OpenResult::Ok) {
    Log::warning("store " + file_ + " was damaged (" + why + "); moved it aside to " + aside +
                 " but its rebuilt copy cannot be used (" + (ec ? ec.message() : again) + ")");
    runInMemory("store: keeping the " + std::to_string(rows.size()) + " readable values in memory for this run", rows);
    return true;
  }
  Log::warning("store " + file_ + " was damaged (" + why + "); copied its " + std::to_string(rows.size()) +
               " readable values into a fresh file and kept the damaged one as " + aside);
  return true;
}

bool PrefsStore::finishRepair(std::string& aside, std::error_code& ec) {
  STOMP_ASSERT(!db_, "a repair moves files only while this store has none open");
  const std::string rebuilt = file_ + kRebuiltSuffix;
  ec.clear();
  if (fs::exists(file_, ec)) {
    if (!freeAsideName(file_, aside, ec)) return false;
    // The log first: a kill after it leaves the file without its log, and the name chosen
    // again on the next open is the same (only the file's own name is looked at).
    if (fs::exists(file_ + "-wal", ec)) fs::rename(file_ + "-wal", aside + "-wal", ec);
    if (ec) return false;
    fs::remove(file_ + "-shm", ec);
    fs::rename(file_, aside, ec);
    if (ec) return false;
  } else if (ec) {
    return false;
  } else {
    // Killed after the damaged file went aside: a log left behind is that file's, not the new one's.
    std::string last;
    for (int n = 1; n < 10000 && fs::exists(file_ + ".broken-" + std::to_string(n), ec); ++n)
      last = file_ + ".broken-" + std::to_string(n);
    if (fs::exists(file_ + "-wal", ec)) {
      if (!last.empty() && !fs::exists(last + "-wal", ec)) fs::rename(file_ + "-wal", last + "-wal", ec);
      else fs::remove(file_ + "-wal", ec);
    }
    fs::remove(file_ + "-shm", ec);
    aside = last;
  }
  fs::rename(rebuilt, file_, ec);
  return !ec;
}

void PrefsStore::recoverRepair() {
  std::error_code ec;
  // An unfinished copy is only ever made beside an untouched file: drop it.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(file_ + kPartSuffix + suffix, ec);
  if (!fs::exists(file_ + kRebuiltSuffix, ec)) return;
  std::string aside;
  if (finishRepair(aside, ec))
    Log::warning("store " + file_ + ": finished a repair that an earlier run left half done" +
                 (aside.empty() ? "" : "; the damaged file is kept as " + aside));
  else
    Log::error("store " + file_ + ": could not finish a repair that an earlier run left half done (" + ec.message() +
               "); its copy is left as " + file_ + kRebuiltSuffix);
}

void PrefsStore::moveAside(const std::string& why) {
  closeDb();
  std::error_code ec;
  std::string aside;
  if (freeAsideName(file_, aside, ec)) fs::rename(file_, aside, ec);
  if (ec) {
    runInMemory("store " + file_ + " cannot be read (" + why + ") and could not be moved aside (" + ec.message() +
                    "); the file is left as it is and settings are kept in memory for this run",
                {});
    return;
  }
  moveCompanions(file_, aside);
  Log::warning("store " + file_ + " could not be read (" + why + "); moved it aside to " + aside + " and started empty");
  std::string again;
  if (tryOpen(file_, again) == OpenResult::Ok) return;
  runInMemory("store " + file_ + " cannot be opened (" + again + "); keeping settings in memory for this run", {});
}

bool PrefsStore::readOnlyCopy(Rows& rows) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  if (ok) {
    // The lock was waited for once already.
    sqlite3_busy_timeout(db, std::min(options_.busyTimeoutMs, 1000));
    ok = readRows(db, rows) == SQLITE_OK;
  }
  sqlite3_close(db);
  if (!ok) rows.clear();
  return ok;
}

void PrefsStore::runInMemory(const std::string& message, const Rows& rows) {
  closeDb();
  path_ = kMemory;
  cache_.clear();
  if (!message.empty()) Log::error(message);
  if (sqlite3_open(kMemory, &db_) != SQLITE_OK || execRc(db_, kSchema) != SQLITE_OK || !prepareAll()) {
    Log::error("store: SQLite cannot run even in memory (" + errorText(db_, SQLITE_NOMEM) + "); values live in this process only");
    closeDb();
  }
  for (const auto& [k, v] : rows) write(k, v);
}

// [SECTION] reads and writes

bool PrefsStore::step(sqlite3_stmt* st, const char* what, std::string_view key) {
  const int rc = sqlite3_step(st);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    sqlite3_reset(st);
    if (failing_) {
      Log::info("store: saving to " + path_ + " works again");
      sqlite3_busy_timeout(db_, options_.busyTimeoutMs);
    }
    failing_ = false;
    return true;
  }
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(st);
  // Held past the whole wait: whoever holds it is not a copy of the game committing a value.
  // Later writes wait briefly, or every write would freeze the game for the whole wait.
  if (primary(rc) == SQLITE_BUSY) sqlite3_busy_timeout(db_, std::min(options_.busyTimeoutMs, 100));
  // A full disk would repeat this on every write of the run: say it once.
  if (!failing_)
    Log::error("store: could not " + std::string(what) + (key.empty() ? "" : " " + std::string(key)) + " in " + path_ +
               ": " + message + (depth_ > 0 ? "" : "; the value is kept in memory, later failures are not logged"));
  failing_ = true;
  return false;
}

void PrefsStore::write(std::string_view key, Entry value) {
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    it = cache_.emplace(std::string(key), std::move(value)).first;
  } else {
    if (sameEntry(it->second, value)) return;
    it->second = std::move(value);
  }
  if (!upsert_ || !saving()) return;
  bindEntry(upsert_, it->first, it->second);
  step(upsert_, "save", key);
  if (afterWrite) afterWrite(key);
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
  if (it == cache_.end()) return;
  cache_.erase(it);
  if (!delete_ || !saving()) return;
  sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  step(delete_, "delete", key);
  if (afterWrite) afterWrite(key);
}

void PrefsStore::DeleteAll() {
  if (cache_.empty()) return;
  cache_.clear();
  if (deleteAll_ && saving()) step(deleteAll_, "delete every key");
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

// [SECTION] transactions

PrefsStore::Transaction::Transaction(PrefsStore& store) : store_(store), exceptions_(std::uncaught_exceptions()) {
  store_.begin();
}

PrefsStore::Transaction::~Transaction() { store_.end(std::uncaught_exceptions() > exceptions_); }

int64_t PrefsStore::dataVersion() {
  if (!dataVersion_ || sqlite3_step(dataVersion_) != SQLITE_ROW) {
    if (dataVersion_) sqlite3_reset(dataVersion_);
    return -1;
  }
  const int64_t v = sqlite3_column_int64(dataVersion_, 0);
  sqlite3_reset(dataVersion_);
  return v;
}

void PrefsStore::refreshIfChanged() {
  // data_version moves only when another connection commits.
  if (dataVersion() == seenVersion_) return;
  reloadCache();
}

void PrefsStore::reloadCache() {
  int rc = SQLITE_OK;
  if (!loadCache(rc)) Log::error("store: could not reload " + path_ + ": " + errorText(db_, rc));
}

void PrefsStore::begin() {
  if (depth_++ > 0) return;
  rollbackOnly_ = false;
  began_ = false;
  if (!db_) return;
  // SQLite reads the level when the pragma is compiled and refuses it inside a transaction, so
  // it is set here, before BEGIN, with a fresh statement. FULL makes the commit sync the log.
  execRc(db_, "PRAGMA synchronous=FULL");
  // IMMEDIATE takes the write lock now (waiting for another copy of the game), so what is
  // read below stays true until the commit.
  began_ = step(begin_, "begin a transaction in");
  if (began_) refreshIfChanged();
}

void PrefsStore::end(bool rollback) {
  if (rollback) rollbackOnly_ = true;
  if (--depth_ > 0) return;
  if (!db_) return;
  if (rollbackOnly_) {
    if (began_) step(rollback_, "roll back a transaction in");
    reloadCache();
  } else if (!began_) {
    Log::error("store: the values of that transaction are kept in memory only");
  } else if (!step(commit_, "commit a transaction in")) {
    if (!sqlite3_get_autocommit(db_)) step(rollback_, "roll back a transaction in");
    Log::error("store: the values of that transaction are kept in memory only");
  }
  began_ = false;
  execRc(db_, "PRAGMA synchronous=NORMAL");
}

}  // namespace stomp
