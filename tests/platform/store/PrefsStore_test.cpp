/*
 * Checks that a typed key-value store on SQLite keeps its values through reopening, killed
 * processes, locks, full disks and damaged files. The store answers reads from a copy in memory
 * and passes changes on to its file, so a test that asks what was really stored opens a second
 * PrefsStore or a plain connection on the same path. Opening is where repairs and fallbacks
 * happen, which is why the log capture is set up before the store under test. The damage tests
 * first bring every page into the main file, then change its bytes and open it again.
 */
#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/core/Log.h"
#include "platform/store/FaultyDisk.h"
#include "platform/store/StoreFiles.h"

using namespace stomp;
namespace fs = std::filesystem;

using StoreDir = stomp::testing::StoreFile;

TEST(PrefsStore, AbsentKeysReadAsDefaults) {
  PrefsStore s;
  EXPECT_EQ(s.GetInt("skore"), 0);
  EXPECT_EQ(s.GetFloat("xp"), 0.0f);
  EXPECT_EQ(s.GetString("PlayerName"), "");
  // Asked after the reads, so a read that stored its default would be caught.
  EXPECT_FALSE(s.HasKey("skore"));
}

TEST(PrefsStore, KeysAreCaseSensitiveAndAnotherTypeReadsAsDefault) {
  PrefsStore s;
  s.SetString("PlayerName", "Rex");
  s.SetString("playerName", "rex");
  s.SetInt("level", 7);
  EXPECT_EQ(s.GetString("PlayerName"), "Rex");
  EXPECT_EQ(s.GetString("playerName"), "rex");
  // There is no conversion between types: the int 7 reads as 0 through GetFloat and as empty text
  // through GetString, and text reads as 0 through GetInt.
  EXPECT_EQ(s.GetFloat("level"), 0.0f);
  EXPECT_EQ(s.GetString("level"), "");
  EXPECT_EQ(s.GetInt("PlayerName"), 0);
  s.SetFloat("level", 2.5f);  // a write of another type replaces the value
  EXPECT_EQ(s.GetInt("level"), 0);
  EXPECT_EQ(s.GetFloat("level"), 2.5f);
}

TEST(PrefsStore, DeleteOneAndDeleteAll) {
  PrefsStore s;
  s.SetInt("a", 1);
  s.SetInt("b", 2);
  s.DeleteKey("a");
  EXPECT_FALSE(s.HasKey("a"));
  EXPECT_TRUE(s.HasKey("b"));
  s.DeleteAll();
  EXPECT_FALSE(s.HasKey("b"));
  EXPECT_TRUE(s.entries().empty());
}

TEST_F(StoreDir, ValuesPersistAcrossReopenWithTheirTypes) {
  // Both kinds of quote, SQL and letters outside ASCII: this comes back unchanged only if the text
  // is passed to SQLite as a value and not pasted into a statement.
  const std::string hostile = "Ящер \"quoted\"'; DROP TABLE prefs; --";
  {
    PrefsStore s(path);
    s.SetInt("index", -1);
    // The lowest 32-bit value, where a lost sign or a narrower type would show.
    s.SetInt("big", INT32_MIN);
    s.SetFloat("SetQualityLevel", 0.75f);
    s.SetString("PlayerName", hostile);
    s.SetInt("gone", 1);
    s.DeleteKey("gone");
  }
  PrefsStore s(path);
  EXPECT_EQ(s.GetInt("index"), -1);
  EXPECT_EQ(s.GetInt("big"), INT32_MIN);
  EXPECT_EQ(s.GetFloat("SetQualityLevel"), 0.75f);
  EXPECT_EQ(s.GetString("PlayerName"), hostile);
  EXPECT_FALSE(s.HasKey("gone"));
}

TEST_F(StoreDir, DeleteAllPersists) {
  {
    PrefsStore s(path);
    s.SetInt("level", 9);
    s.DeleteAll();
  }
  // A fresh store knows only what the file holds, so this proves that the deletion reached it and
  // did not just empty the memory copy.
  PrefsStore s(path);
  EXPECT_FALSE(s.HasKey("level"));
}

TEST_F(StoreDir, AWriteSurvivesAProcessKilledRightAfterIt) {
  // What the parent finds afterwards must have reached the file during the writes themselves,
  // since nothing gets a chance to run after the kill.
  const auto child = stomp::testing::OwnedProcess::forked([&] {
    PrefsStore s(path);
    s.SetInt("skore", 4321);
    s.SetFloat("xp", 0.25f);
    ::kill(::getpid(), SIGKILL);  // no destructor, no close
    // Reached only if the kill did not work. The child then ends normally and the WIFSIGNALED
    // check fails.
    return 3;
  });
  ASSERT_TRUE(child->started());
  // If no status comes back in time, 0 stands in for it. That reads as a normal exit, so the check
  // below fails here too.
  const int status = child->wait(60 * 1000).value_or(0);
  ASSERT_TRUE(WIFSIGNALED(status));
  PrefsStore s(path);
  EXPECT_EQ(s.GetInt("skore"), 4321);
  EXPECT_EQ(s.GetFloat("xp"), 0.25f);
}

TEST_F(StoreDir, AnUnreadableFileIsMovedAsideWithAWarning) {
  {
    std::ofstream junk(path, std::ios::binary);
    junk << "this is not a database, just some bytes that happen to sit here............";
    junk << std::string(4096, 'x');
  }
  LogCapture log;
  PrefsStore s(path);
  EXPECT_TRUE(log.contains("warning: store"));
  EXPECT_TRUE(fs::exists(path + ".broken-1"));
  s.SetInt("level", 3);
  // Opened while the first store is still open, so the value has to be in the new file already and
  // not just in the first store's memory.
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("level"), 3);
}

TEST(PrefsStore, DumpListsEveryKeyWithItsType) {
  PrefsStore s;
  s.SetInt("level", 3);
  s.SetFloat("xp", 0.5f);
  s.SetString("PlayerName", "x");
  // The keys come in byte order, where capitals sort before small letters, so PlayerName leads
  // although it was written last.
  EXPECT_EQ(s.dump(), "PlayerName = string \"x\"\nlevel = int 3\nxp = float 0.5\n");
}

// [SECTION] opening: what is moved aside, what is repaired, what is left alone

namespace {

// A plain SQLite connection, for fixtures and for looking at the file behind the store's back.
struct Raw {
  explicit Raw(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    // A failed open is kept in rc and does not throw.
    rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  }
  // Also right after a failed open, because sqlite3_open_v2 normally hands back a handle even then
  // and it still has to be closed.
  ~Raw() { sqlite3_close(db); }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // Gives the first column of the first row, or an empty string when the statement fails, has no
  // row or yields NULL. An empty result therefore does not tell these apart.
  std::string text(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      if (const unsigned char* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    }
    // Has to come before the connection closes: sqlite3_close refuses while a statement is still
    // open. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
};

// Progress a player would hate to lose.
void writeProgress(const std::string& path) {
  PrefsStore s(path);
  s.SetInt("level", 9);
  s.SetInt("skore", 777);
  s.SetFloat("xp", 0.5f);
}

// The persistent() check matters as much as the values: it shows that they come from a store
// working on its file and not from a fallback. The store closes on return and leaves the file free
// for the next step.
void expectProgress(const std::string& path) {
  PrefsStore s(path);
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.GetInt("level"), 9);
  EXPECT_EQ(s.GetInt("skore"), 777);
  EXPECT_EQ(s.GetFloat("xp"), 0.5f);
}

}  // namespace

TEST_F(StoreDir, AStoreLockedPastTheWaitIsUsedInMemoryAndNeverMovedAside) {
  // Another process holding the file exclusively: in WAL mode, and in the older rollback mode
  // where even switching to WAL needs the lock.
  for (const bool walFile : {true, false}) {
    SCOPED_TRACE(walFile ? "WAL file" : "rollback-journal file");
    fresh();
    writeProgress(path);
    if (!walFile) {
      // The temporary connection closes at the end of the statement, so it holds no lock when the
      // next one opens.
      ASSERT_EQ(Raw(path).exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);
    }
    {
      Raw holder(path);
      ASSERT_EQ(holder.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
      LogCapture log;
      // A short wait, since the lock is held for the whole block and the full time will be spent.
      PrefsStore s(path, PrefsStore::Options{.busyTimeoutMs = 200});
      EXPECT_FALSE(s.persistent());
      EXPECT_EQ(log.count("error: store"), 1);
      EXPECT_TRUE(log.contains("left as it is"));
      EXPECT_FALSE(log.contains("moved it aside"));
      EXPECT_FALSE(fs::exists(path + ".broken-1"));
      s.SetInt("level", 10);  // kept for the run
      EXPECT_EQ(s.GetInt("level"), 10);
    }
    // Both connections are closed by now. Level must still be 9: the 10 written above lived only
    // in memory.
    expectProgress(path);
  }
}

TEST_F(StoreDir, AStoreLockedForAMomentIsWaitedFor) {
  writeProgress(path);
  auto holder = std::make_unique<Raw>(path);
  ASSERT_EQ(holder->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
  // The lock goes away after 300 ms, well within the 5000 ms the store may wait. Closing the
  // connection is what frees it.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    holder.reset();
  });
  LogCapture log;
  PrefsStore s(path, PrefsStore::Options{.busyTimeoutMs = 5000});
  // Joined before the checks, so the thread is finished even if one of them fails.
  release.join();
  EXPECT_TRUE(s.persistent());
  EXPECT_EQ(s.GetInt("level"), 9);
  EXPECT_FALSE(log.contains("error:"));
}

TEST_F(StoreDir, AFullDiskKeepsTheProgressReadableAndNeverMovesItAside) {
  writeProgress(path);
  ASSERT_EQ(Raw(path).exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);  // opening must write
  {
    // Declared before the store so that it is in force while the store opens and is removed only
    // after the store has closed. The block's end lifts the fault, and the file can then be opened
    // normally.
    stomp::testing::FaultyDisk disk;
    disk.full = true;
    LogCapture log;
    PrefsStore s(path);
    EXPECT_FALSE(s.persistent());
    EXPECT_EQ(s.GetInt("level"), 9);  // read-only copy
    EXPECT_EQ(s.GetInt("skore"), 777);
    EXPECT_EQ(log.count("error: store"), 1);
    EXPECT_TRUE(log.contains("read-only"));
    EXPECT_FALSE(fs::exists(path + ".broken-1"));
  }
  expectProgress(path);
}

namespace {

// Where the key index of the store's table starts in the file, and its page size.
struct IndexPage {
  long offset = 0;
  long size = 0;
};

// SQLite numbers its pages from 1, so a page starts at (number - 1) * size: root page 3 with pages
// of 1024 bytes starts at byte 2048.
IndexPage indexPage(const std::string& path) {
  Raw raw(path);
  // This is the index SQLite creates by itself for the table's text primary key. If it were
  // missing, the text would be empty and stol would throw, ending the test.
  const long root = std::stol(raw.text("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'"));
  const long size = std::stol(raw.text("PRAGMA page_size"));
  return {(root - 1) * size, size};
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST_F(StoreDir, ADamagedIndexIsRebuiltOnOpenAndEveryValueKept) {
  struct Case {
    const char* name;
    // Damages the bytes of the index page in place.
    std::function<void(std::string& page)> damage;
  };
  const std::vector<Case> cases = {
      {"garbage over the page header", [](std::string& page) { page.replace(0, 200, 200, '\x5a'); }},
      {"a key spelled wrong in the index",
       [](std::string& page) {
         // The index keeps its own copy of each key. Changing the last letter gives levem there
         // while the table still says level, so the page stays readable but no longer agrees with
         // the table.
         const size_t at = page.find("level");
         // A failure leaves only this lambda. The page then goes back unchanged, and the integrity
         // check below stops the test.
         ASSERT_NE(at, std::string::npos);
         page[at + 4] = 'm';
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    {
      PrefsStore s(path);
      for (int i = 0; i < 20; ++i) s.SetInt("key" + std::to_string(i), i * 11);
      s.SetInt("level", 9);
    }
    ASSERT_EQ(Raw(path).exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);  // every page in the main file
    const IndexPage where = indexPage(path);
    std::string bytes = readFile(path);
    std::string page = bytes.substr(static_cast<size_t>(where.offset), static_cast<size_t>(where.size));
    c.damage(page);
    // The page keeps its length, so every page after it stays at its offset and only this one is
    // damaged.
    bytes.replace(static_cast<size_t>(where.offset), page.size(), page);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // An integrity check that cannot run at all gives empty text, which counts as damaged too.
    ASSERT_NE(Raw(path).text("PRAGMA integrity_check"), "ok");  // the fixture is really damaged

    LogCapture log;
    {
      PrefsStore s(path);
      EXPECT_TRUE(s.persistent());
      EXPECT_TRUE(log.contains("warning: store")) << c.name;
      EXPECT_EQ(s.GetInt("level"), 9);
      // Adding a key and changing an existing one both go through the index, so these writes show
      // that the rebuilt one works.
      s.SetInt("fresh", 5);
      s.SetInt("level", 10);
    }
    EXPECT_FALSE(log.contains("error:"));
    PrefsStore again(path);
    EXPECT_EQ(again.GetInt("fresh"), 5);
    EXPECT_EQ(again.GetInt("level"), 10);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(again.GetInt("key" + std::to_string(i)), i * 11) << i;
    EXPECT_EQ(Raw(path).text("PRAGMA integrity_check"), "ok");
  }
}

TEST_F(StoreDir, ADataDirectoryThatCannotBeExaminedRunsInMemoryWithoutThrowing) {
  // The link points to itself, so resolving any path through it fails. The other case fails
  // differently, on a name longer than common file systems allow. Many std::filesystem calls throw
  // on such errors unless given an error_code, hence the check that nothing escapes the
  // constructor.
  fs::create_directory_symlink(dir / "loop", dir / "loop");
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a symlink loop", (dir / "loop" / "data" / PrefsStore::kFileName).string()},
      {"a name too long", (dir / std::string(300, 'n') / PrefsStore::kFileName).string()},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    LogCapture log;
    std::unique_ptr<PrefsStore> s;
    ASSERT_NO_THROW(s = std::make_unique<PrefsStore>(file));
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(log.count("error: store"), 1);
    EXPECT_FALSE(log.contains("moved it aside"));
    // The fallback still has to work as a store for the rest of the run.
    s->SetInt("level", 4);
    EXPECT_EQ(s->GetInt("level"), 4);
  }
}

TEST_F(StoreDir, AnUnreadableFileThatCannotBeMovedAsideIsNotReportedAsMoved) {
  // Its aside name is one character too many for the file system.
  const std::string file = (dir / std::string(255, 'p')).string();
  const std::string junk = "not a database, only bytes" + std::string(4096, 'x');
  std::ofstream(file, std::ios::binary) << junk;
  LogCapture log;
  std::unique_ptr<PrefsStore> s;
  ASSERT_NO_THROW(s = std::make_unique<PrefsStore>(file));
  EXPECT_FALSE(log.contains("moved it aside"));
  EXPECT_TRUE(log.contains("could not be moved aside"));
  EXPECT_FALSE(s->persistent());
  // When the file cannot be moved away it must keep its bytes exactly, so the store may not write
  // a new database over it.
  EXPECT_EQ(readFile(file), junk);
}

// [SECTION] what a write costs

TEST_F(StoreDir, AWriteThatChangesNothingDoesNotReachTheFile) {
  PrefsStore s(path);
  s.SetInt("utok", 1);
  s.SetFloat("xp", 0.5f);
  s.SetString("PlayerName", "Rex");
  // In WAL mode a commit is appended to this log, so an unchanged size shows that the repeated
  // writes committed nothing.
  const auto walSize = [&] { return fs::file_size(path + "-wal"); };
  const auto before = walSize();
  for (int i = 0; i < 50; ++i) {
    s.SetInt("utok", 1);
    s.SetFloat("xp", 0.5f);
    s.SetString("PlayerName", "Rex");
  }
  EXPECT_EQ(walSize(), before);
  // The number is the same but the type is not, so comparing the values alone would wrongly skip
  // this write.
  s.SetFloat("utok", 1.0f);  // another type is a change
  EXPECT_GT(walSize(), before);
  EXPECT_EQ(PrefsStore(path).GetFloat("utok"), 1.0f);
}

TEST_F(StoreDir, OrdinaryWritesDoNotSyncTheDiskAndABankingCommitDoes) {
  stomp::testing::FaultyDisk disk;
  PrefsStore s(path);
  // The first write may bring set-up costs with it, so it is made before the counter goes back to
  // zero.
  s.SetInt("utok", 0);
  disk.syncs = 0;
  // Starts at 1 because the key already holds 0, and an equal value would not be written at all.
  // Each of the 50 steps is a real change.
  for (int i = 1; i <= 50; ++i) s.SetInt("utok", i);
  EXPECT_EQ(disk.syncs, 0);
  {
    PrefsStore::Transaction banking(s);
    s.SetInt("skore", 500);
    s.SetInt("level", 4);
    // The writes inside do not sync; the sync comes when the block ends and the transaction
    // commits. Ordinary writes survive a killed process without it, but only a sync holds them
    // through a power cut.
    EXPECT_EQ(disk.syncs, 0);
  }
  EXPECT_GE(disk.syncs, 1);
}

// [SECTION] transactions

using stomp::testing::killedAfterWriteOf;

TEST_F(StoreDir, SeveralWritesInATransactionLandTogetherOrNotAtAll) {
  // The cut after c is the telling one: all three values have been written, but the transaction
  // has not ended, so none of them may be found.
  for (const char* last : {"a", "b", "c"}) {
    SCOPED_TRACE(last);
    fresh();
    killedAfterWriteOf(path, last, [](PrefsStore& s) {
      PrefsStore::Transaction t(s);
      s.SetInt("a", 1);
      s.SetInt("b", 2);
      s.SetInt("c", 3);
    });
    PrefsStore s(path);
    EXPECT_TRUE(s.entries().empty());
  }
}

TEST_F(StoreDir, NestedTransactionsCommitOnceWhenTheOutermostEnds) {
  PrefsStore s(path);
  {
    PrefsStore::Transaction outer(s);
    s.SetInt("a", 1);
    {
      PrefsStore::Transaction inner(s);
      s.SetInt("b", 2);
    }
    // The end of the inner transaction must not commit. The second store opened here proves it by
    // seeing neither key, not even the inner one's.
    EXPECT_TRUE(s.inTransaction());
    PrefsStore other(path, PrefsStore::Options{.busyTimeoutMs = 200});
    EXPECT_FALSE(other.HasKey("a"));
    EXPECT_FALSE(other.HasKey("b"));
  }
  EXPECT_FALSE(s.inTransaction());
  PrefsStore other(path);
  EXPECT_EQ(other.GetInt("a"), 1);
  EXPECT_EQ(other.GetInt("b"), 2);
}

TEST_F(StoreDir, LeavingATransactionByAnExceptionRollsItBack) {
  PrefsStore s(path);
  s.SetInt("level", 3);
  try {
    // The exception destroys the inner transaction first, then leaves the outer one. An inner end
    // that committed while unwinding would keep half of the work.
    s.transaction([&] {
      s.SetInt("level", 4);
      PrefsStore::Transaction inner(s);
      s.SetInt("skore", 10);
      throw std::runtime_error("interrupted");
    });
  } catch (const std::runtime_error&) {
  }
  // The memory copy has to go back along with the file, or the running program would go on with
  // values that were not stored.
  EXPECT_EQ(s.GetInt("level"), 3);
  EXPECT_FALSE(s.HasKey("skore"));
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("level"), 3);
  EXPECT_FALSE(again.HasKey("skore"));
}

TEST_F(StoreDir, ATransactionReadsWhatAnotherStoreOnTheFileCommitted) {
  PrefsStore a(path);
  a.SetInt("n", 1);
  PrefsStore b(path);
  b.SetInt("n", 5);
  EXPECT_EQ(a.GetInt("n"), 1);  // outside a transaction the copy is not looked at again
  // The transaction reads the file again, so the sum is 5 + 1 = 6. Working from the old copy, it
  // would write 1 + 1 = 2 and lose the other store's change.
  a.transaction([&] { a.SetInt("n", a.GetInt("n") + 1); });
  EXPECT_EQ(a.GetInt("n"), 6);
  EXPECT_EQ(PrefsStore(path).GetInt("n"), 6);
}

TEST_F(StoreDir, ABankingTransactionThatCannotTakeTheLockKeepsItsValuesInMemoryAndSaysSo) {
  // Opened before the other connection takes its lock, so the store starts out working on its file
  // and meets the lock only at the transaction.
  PrefsStore s(path, PrefsStore::Options{.busyTimeoutMs = 200});
  s.SetInt("level", 3);
  {
    Raw holder(path);
    ASSERT_EQ(holder.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // a writer that never commits
    LogCapture log;
    {
      PrefsStore::Transaction banking(s);
      s.SetInt("level", 4);
      s.SetInt("skore", 100);
    }
    EXPECT_TRUE(log.contains("kept in memory only"));
    EXPECT_EQ(s.GetInt("level"), 4);
    EXPECT_EQ(s.GetInt("skore"), 100);
    holder.exec("ROLLBACK");
  }
  PrefsStore stored(path);
  // The file still has the value from before the transaction, while the running store answers 4.
  EXPECT_EQ(stored.GetInt("level"), 3);
  // A value different from the 4 in memory, so it is not skipped as unchanged.
  s.SetInt("level", 5);  // the lock is free again: writes reach the file
  EXPECT_EQ(PrefsStore(path).GetInt("level"), 5);
}

TEST_F(StoreDir, AFileWithLargePagesIsRewrittenWithSmallOnesWhenNoOtherCopyHasItOpen) {
  {
    Raw raw(path);
    // The page size has to be set before the first table is created and before WAL mode, because
    // it is fixed from then on. The table is created by hand since the store would choose its own
    // size.
    ASSERT_EQ(raw.exec("PRAGMA page_size=4096; PRAGMA journal_mode=WAL;"
                       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                       " ivalue INTEGER, fvalue REAL, svalue TEXT);"
                       "INSERT INTO prefs (key, kind, ivalue) VALUES ('level', 0, 9)"),
              SQLITE_OK);
    // Another copy holds it open: it is left as it is, without waiting.
    PrefsStore shared(path);
    EXPECT_EQ(shared.GetInt("level"), 9);
    EXPECT_EQ(raw.text("PRAGMA page_size"), "4096");
  }
  {
    // The plain connection and the shared store were closed with the block above, so this store
    // has the file to itself and may rewrite it.
    PrefsStore alone(path);
    EXPECT_EQ(alone.GetInt("level"), 9);
    alone.SetInt("skore", 5);
  }
  Raw raw(path);
  EXPECT_EQ(raw.text("PRAGMA page_size"), "1024");
  // SQLite cannot change the page size while in WAL mode, so a rewrite has to leave that mode.
  // This checks that it came back.
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.text("SELECT ivalue FROM prefs WHERE key = 'skore'"), "5");
}

// [SECTION] repairs: killed half way, and damaged table pages

namespace {

// The repaired copy as a repair leaves it once it is whole: its own file, closed.
void writeCopy(const std::string& copy) {
  // The same values that expectProgress looks for, so a repair that finishes from this copy passes
  // that check.
  PrefsStore s(copy);
  s.SetInt("level", 9);
  s.SetInt("skore", 777);
  s.SetFloat("xp", 0.5f);
}

}  // namespace

TEST_F(StoreDir, ARepairKilledHalfWayIsFinishedOrUndoneOnTheNextOpen) {
  struct Case {
    const char* name;
    // Leaves the files as a kill at one step of a repair would.
    std::function<void(const std::string& path)> leave;
    // Decided by the copy's name: .rebuild is whole and gets moved in, while .rebuild-part is
    // unfinished and is thrown away.
    bool finished;  // else undone: the file in place stays and the copy goes
  };
  const std::vector<Case> cases = {
      {"killed between moving the damaged file aside and moving the copy in",
       [](const std::string& p) {
         writeProgress(p + ".damaged");
         // Leaves no file at the store's own path. Opening must take the copy and not start an
         // empty store.
         fs::rename(p + ".damaged", p + ".broken-1");
         writeCopy(p + ".rebuild");
       },
       true},
      {"killed after the copy was whole, before anything moved",
       [](const std::string& p) {
         {
           PrefsStore damaged(p);
           // Differs from the 9 in the copy, so finding 9 afterwards proves that the copy replaced
           // this file.
           damaged.SetInt("level", 1);
         }
         writeCopy(p + ".rebuild");
       },
       true},
      {"killed while the copy was being written",
       [](const std::string& p) {
         writeProgress(p);
         PrefsStore part(p + ".rebuild-part");
         // An unfinished copy with a wrong level: if it were moved in by mistake, the level would
         // read 1.
         part.SetInt("level", 1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.leave(path);
    LogCapture log;
    // Opening the store inside this call is what finishes or undoes the repair.
    expectProgress(path);
    EXPECT_EQ(log.contains("finished a repair"), c.finished);
    EXPECT_FALSE(log.contains("error:"));
    for (const char* gone : {".rebuild", ".rebuild-part"}) EXPECT_FALSE(fs::exists(path + gone)) << gone;
    EXPECT_EQ(fs::exists(path + ".broken-1"), c.finished) << "the damaged file is kept aside";
    expectProgress(path);  // and the next open has nothing left to do
    EXPECT_EQ(log.count("finished a repair"), c.finished ? 1 : 0);
  }
}

TEST_F(StoreDir, ADamagedTablePageLosesOnlyItsOwnRowsAndTheRowsAroundItAreKept) {
  constexpr int kKeys = 300;
  // Each key gets its own text, so a value recovered under the wrong key would show. For 27 it is
  // v-27- followed by thirty times b, as 27 % 26 is 1.
  auto value = [](int i) { return "v-" + std::to_string(i) + "-" + std::string(30, 'a' + i % 26); };
  {
    PrefsStore s(path);
    // One transaction makes this a single commit instead of 300.
    PrefsStore::Transaction t(s);
    for (int i = 0; i < kKeys; ++i) s.SetString("key" + std::to_string(i), value(i));
  }
  ASSERT_EQ(Raw(path).exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);
  const long pageSize = std::stol(Raw(path).text("PRAGMA page_size"));
  std::string bytes = readFile(path);
  const size_t at = bytes.find(value(kKeys / 2));  // only the table holds the values
  ASSERT_NE(at, std::string::npos);
  // Rounds down to the start of the page: with pages of 1024 bytes, a match at byte 5000 gives 4 *
  // 1024 = 4096.
  const size_t page = at / static_cast<size_t>(pageSize) * static_cast<size_t>(pageSize);
  // The first page holds the file header and the schema. Damage there would be a different case,
  // with no table left to read rows from.
  ASSERT_GT(page, 0u);
  bytes.replace(page, static_cast<size_t>(pageSize), static_cast<size_t>(pageSize), '\x5a');
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_NE(Raw(path).text("PRAGMA integrity_check"), "ok");

  LogCapture log;
  PrefsStore s(path);
  EXPECT_TRUE(s.persistent());
  EXPECT_TRUE(log.contains("readable values into a fresh file")) << (log.lines().empty() ? "" : log.lines().back());
  int kept = 0;
  for (int i = 0; i < kKeys; ++i) {
    const std::string k = "key" + std::to_string(i);
    // A lost key is allowed here, but a key that is present must have its exact value.
    if (!s.HasKey(k)) continue;
    ++kept;
    EXPECT_EQ(s.GetString(k), value(i)) << k;
  }
  EXPECT_FALSE(s.HasKey("key" + std::to_string(kKeys / 2))) << "its page is garbage";
  EXPECT_TRUE(s.HasKey("key0"));
  EXPECT_TRUE(s.HasKey("key" + std::to_string(kKeys - 1))) << "rows past the bad page are kept";
  // Row 150 alone holds 6 bytes of key and 36 of value, so at most 24 such rows fit into 1024
  // bytes, well under the 40 allowed.
  EXPECT_GE(kept, kKeys - 40) << "one 1 KB page holds at most a few dozen of these rows";
  EXPECT_EQ(Raw(path).text("PRAGMA integrity_check"), "ok");
}

TEST_F(StoreDir, AStoredIntegerOutsideThirtyTwoBitsIsRefusedByNameNotReadAsItsLowHalf) {
  writeProgress(path);
  {
    Raw raw(path);
    // 4294967295 is 2^32 - 1, and its low 32 bits would read as -1. The edge value 2147483647 is
    // the largest that fits and must be accepted.
    ASSERT_EQ(raw.exec("INSERT INTO prefs (key, kind, ivalue) VALUES ('SkoreDomy', 0, 4294967295),"
                       " ('big', 0, -9000000000), ('edge', 0, 2147483647)"),
              SQLITE_OK);
  }
  LogCapture log;
  PrefsStore s(path);
  // A refused value counts as absent, so the caller gets the default and not a wrong number.
  EXPECT_FALSE(s.HasKey("SkoreDomy"));
  EXPECT_EQ(s.GetInt("SkoreDomy"), 0);
  EXPECT_FALSE(s.HasKey("big"));
  EXPECT_EQ(s.GetInt("edge"), INT32_MAX);
  EXPECT_TRUE(log.contains("\"SkoreDomy\" holds 4294967295, which is not a 32-bit integer"));
  EXPECT_TRUE(log.contains("\"big\" holds -9000000000"));
  // One bad row must not cost the others: the rest of the progress is still loaded.
  EXPECT_EQ(s.GetInt("level"), 9);
  s.SetInt("SkoreDomy", 5);  // a write puts a good value back
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("SkoreDomy"), 5);
}
