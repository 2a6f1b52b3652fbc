#pragma once
// The persistent key-value store of 32-bit integers, 32-bit floats and strings, on SQLite.
// Reads come from an in-memory copy; a write that changes a value goes to the file at once.
// Absent keys, and keys holding another type, read as 0, 0.0 or "". Keys are case-sensitive.
//
// How safe a write is:
// - The file runs in WAL mode with synchronous=NORMAL: a write is in the file (the operating
//   system's cache of it) when the call returns, so it survives the process being killed. It
//   is not flushed to the disk, so it may be lost with the machine's power.
// - A Transaction groups several writes into one commit made with synchronous=FULL, which
//   flushes the log to the disk before it returns: banked progress survives power loss too.
// - A Transaction takes the write lock when it begins (BEGIN IMMEDIATE) and reloads the copy
//   when another connection has committed since, so a read-modify-write inside it sees what
//   is stored, even when another copy of the game shares the file.
//
// Opening: a file SQLite reports as not a database is moved aside to PATH.broken-N; one that
// fails its integrity check is rebuilt (REINDEX, else every row that still reads, around bad
// pages, is copied into a fresh file that takes its place). A repair killed half way is
// finished or undone by the next open, so no value is lost between the two files. A store that is only locked, on a full disk, or in a directory that cannot be
// used is never moved: what can be read is loaded and this run keeps its changes in memory,
// with one logged error.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace stomp {

/// The game's persistent key-value store (one per runtime: rt.prefs()).
class PrefsStore {
 public:
  /// A stored value: a 32-bit integer, a float or a string.
  using Entry = std::variant<int32_t, float, std::string>;

  /// How the store waits for other connections.
  struct Options {
    /// How long an open or a write waits for another connection's lock.
    int busyTimeoutMs = 10000;
  };

  /// Opens (or creates) the store in `path`; ":memory:" keeps it in memory.
  explicit PrefsStore(const std::string& path = ":memory:");
  /// The same, with how long to wait for another connection's lock.
  PrefsStore(const std::string& path, Options options);
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The integer under `key`; 0 when absent or of another type.
  int32_t GetInt(std::string_view key) const;
  /// The float under `key`; 0.0 when absent or of another type.
  float GetFloat(std::string_view key) const;
  /// The string under `key`; "" when absent or of another type.
  std::string GetString(std::string_view key) const;
  /// Stores an integer, in the file at once unless it is the value already there.
  void SetInt(std::string_view key, int32_t value);
  /// Stores a float (the same bits are not rewritten).
  void SetFloat(std::string_view key, float value);
  /// Stores a string.
  void SetString(std::string_view key, std::string_view value);
  /// Some value is stored under `key`.
  bool HasKey(std::string_view key) const;
  /// Removes `key` from the store and the file.
  void DeleteKey(std::string_view key);
  /// Removes every key.
  void DeleteAll();

  /// Several writes as one durable commit. Nested transactions join the outermost one, which
  /// commits when it ends; leaving any of them by an exception rolls the whole one back.
  class Transaction {
   public:
    /// Begins (or joins) the store's transaction, taking the write lock.
    explicit Transaction(PrefsStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

   private:
    PrefsStore& store_;
    int exceptions_;
  };
  /// Runs `f` inside one Transaction.
  template <class F>
  void transaction(F&& f) {
    Transaction t(*this);
    f();
  }
  /// Some Transaction is open.
  bool inTransaction() const { return depth_ > 0; }

  /// Every stored key and value, sorted by key.
  const std::map<std::string, Entry, std::less<>>& entries() const { return cache_; }
  /// The file in use; ":memory:" when the store runs in memory.
  const std::string& path() const { return path_; }
  /// False when changes of this run are not saved (the file could not be used).
  bool persistent() const { return path_ != ":memory:"; }
  /// "key = int 3" / "key = float 0.5" / "key = string \"x\"", one line per key.
  std::string dump() const;

  /// Called after each write has reached SQLite, with its key; lets a test stop the process
  /// between two writes.
  std::function<void(std::string_view key)> afterWrite;

  /// The data directory: an absolute $XDG_DATA_HOME/stomptown, else ~/.local/share/stomptown.
  static std::string defaultDataDir();
  /// The file's name in the data directory.
  static constexpr const char* kFileName = "prefs.sqlite";

 private:
  enum class OpenResult { Ok, NotADatabase, Damaged, Unavailable };
  using Rows = std::vector<std::pair<std::string, Entry>>;

  void openFile();
  OpenResult tryOpen(const std::string& file, std::string& why);
  void shrinkPages();
  bool prepareAll();
  bool loadCache(int& rc);
  bool repair(std::string& why);
  // Moves the damaged file (with its log) aside and the whole copy PATH.rebuild in its place;
  // safe to run again after a kill at any step. `aside` is where the damaged file went.
  bool finishRepair(std::string& aside, std::error_code& ec);
  // On open: finishes a repair an earlier run was killed in, or drops its unfinished copy.
  void recoverRepair();
  void moveAside(const std::string& why);
  void runInMemory(const std::string& message, const Rows& rows);
  bool readOnlyCopy(Rows& rows);
  void closeDb();

  bool step(sqlite3_stmt* st, const char* what, std::string_view key = {});
  void write(std::string_view key, Entry value);
  void begin();
  void end(bool rollback);
  void refreshIfChanged();
  void reloadCache();
  // False inside a transaction that could not begin: its values stay in memory (end() says so).
  bool saving() const { return depth_ == 0 || began_; }
  int64_t dataVersion();

  Options options_;
  std::string file_;  // the file asked for, for messages
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* dataVersion_ = nullptr;
  std::map<std::string, Entry, std::less<>> cache_;
  int depth_ = 0;
  bool rollbackOnly_ = false;
  bool began_ = false;
  bool failing_ = false;
  int64_t seenVersion_ = -1;
};

}  // namespace stomp
