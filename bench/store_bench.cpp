// The store's writes beside raw SQLite doing the same work on the same kind of file.
//   BM_RawUpsert          a prepared upsert, WAL, synchronous=NORMAL: the floor for a write
//   BM_StoreWrite         PrefsStore::SetInt of a changed value (the per-tick "utok")
//   BM_StoreWriteUnchanged  the same value again: no SQL at all
//   BM_StoreBankingCommit a game end: three writes in one Transaction, committed with FULL
//   BM_RawWriteAsBefore   a write as the store used to make it: prepared afresh, synchronous=FULL,
//                         4 KB pages
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/store/PrefsStore.h"

using namespace stomp;
namespace fs = std::filesystem;

namespace {

// A fresh directory for one benchmark's file, removed with it.
struct TempDir {
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "stomptown-bench-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string file() const { return path + "/" + PrefsStore::kFileName; }
  std::string path;
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
    " ivalue INTEGER, fvalue REAL, svalue TEXT)";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue,"
    " fvalue = excluded.fvalue, svalue = excluded.svalue";

// The store's settings: 1 KB pages, WAL, a 10 s busy wait, then `sync`.
sqlite3* openRaw(const std::string& file, const char* sync, const char* pageSize = "PRAGMA page_size=1024") {
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_exec(db, pageSize, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  sqlite3_exec(db, sync, nullptr, nullptr, nullptr);
  return db;
}

void BM_RawUpsert(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = openRaw(dir.file(), "PRAGMA synchronous=NORMAL");
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  int32_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, "utok", 4, SQLITE_STATIC);
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_int64(st, 3, ++i);
    sqlite3_bind_null(st, 4);
    sqlite3_bind_null(st, 5);
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_RawUpsert)->Unit(benchmark::kMicrosecond);

void BM_StoreWrite(benchmark::State& state) {
  TempDir dir;
  PrefsStore store(dir.file());
  int32_t i = 0;
  for (auto _ : state) store.SetInt("utok", ++i);
  if (!store.persistent()) state.SkipWithError("the store fell back to memory");
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond);

void BM_StoreWriteUnchanged(benchmark::State& state) {
  TempDir dir;
  PrefsStore store(dir.file());
  store.SetInt("utok", 1);
  for (auto _ : state) store.SetInt("utok", 1);
}
BENCHMARK(BM_StoreWriteUnchanged)->Unit(benchmark::kMicrosecond);

void BM_StoreBankingCommit(benchmark::State& state) {
  TempDir dir;
  PrefsStore store(dir.file());
  int32_t i = 0;
  for (auto _ : state) {
    PrefsStore::Transaction banking(store);
    ++i;
    store.SetInt("skore", i);
    store.SetFloat("xp", static_cast<float>(i % 1000) * 0.001f);
    store.SetInt("level", i);
  }
}
BENCHMARK(BM_StoreBankingCommit)->Unit(benchmark::kMicrosecond);

void BM_RawWriteAsBefore(benchmark::State& state) {
  TempDir dir;
  sqlite3* db = openRaw(dir.file(), "PRAGMA synchronous=FULL", "PRAGMA page_size=4096");
  int32_t i = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, ivalue, fvalue, svalue) VALUES (?1, ?2, ?3, ?4, ?5)",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, "utok", 4, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 2, 0);
    sqlite3_bind_int64(st, 3, ++i);
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_RawWriteAsBefore)->Unit(benchmark::kMicrosecond);

}  // namespace
