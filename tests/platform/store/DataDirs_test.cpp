/*
 * Checks how the config, cache and data directories are chosen from the environment, and how files
 * from older places are moved into them. The choice is tested with a map in place of the process's
 * variables. The move is tested on a temporary tree: a test writes files into an old directory,
 * calls moveFromOldPlaces, and compares the returned count and the whole tree with what it
 * expects. Because the comparison covers every regular file and its contents, a lost, changed or
 * stray file shows up as a difference.
 */
#include "platform/store/DataDirs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/store/PrefsStore.h"

using namespace stomp;
namespace fs = std::filesystem;

namespace {

// The returned function owns the map, so the pointers it hands out last as long as that function
// object does. A missing name gives nullptr, as getenv does, which keeps unset apart from set but
// empty.
DataDirs::Env envOf(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

// One row of the table below; want lists config, cache and data in that order.
struct EnvCase {
  const char* name;
  std::map<std::string, std::string> vars;
  DataDirs want;
};

TEST(DataDirs, FollowTheXdgVariablesAndIgnoreRelativeOnes) {
  // An absolute XDG value wins and gets /stomptown appended. Otherwise the default below HOME is
  // used, and without HOME it is ./stomptown-data with nothing appended. Each directory is decided
  // separately: with only XDG_DATA_HOME=/d set, data is /d/stomptown while the other two use the
  // local fallback.
  const EnvCase cases[] = {
      {"home only", {{"HOME", "/h"}}, {"/h/.config/stomptown", "/h/.cache/stomptown", "/h/.local/share/stomptown"}},
      {"all set",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "/c"}, {"XDG_CACHE_HOME", "/k"}, {"XDG_DATA_HOME", "/d"}},
       {"/c/stomptown", "/k/stomptown", "/d/stomptown"}},
      {"relative ones ignored",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", "rel/c"}, {"XDG_CACHE_HOME", "./k"}, {"XDG_DATA_HOME", "d"}},
       {"/h/.config/stomptown", "/h/.cache/stomptown", "/h/.local/share/stomptown"}},
      {"empty ones ignored",
       {{"HOME", "/h"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
       {"/h/.config/stomptown", "/h/.cache/stomptown", "/h/.local/share/stomptown"}},
      {"no home, one absolute", {{"XDG_DATA_HOME", "/d"}}, {"./stomptown-data", "./stomptown-data", "/d/stomptown"}},
      {"nothing", {}, {"./stomptown-data", "./stomptown-data", "./stomptown-data"}},
  };
  for (const auto& c : cases) {
    const DataDirs d = DataDirs::fromEnvironment(envOf(c.vars));
    EXPECT_EQ(d.config, c.want.config) << c.name;
    EXPECT_EQ(d.cache, c.want.cache) << c.name;
    EXPECT_EQ(d.data, c.want.data) << c.name;
  }
}

TEST(DataDirs, DataDirKeepsEverythingInOnePlace) {
  // The given path is used exactly as it is for all three, with no stomptown appended.
  const DataDirs d = DataDirs::under("/tmp/x");
  EXPECT_EQ(d.config, "/tmp/x");
  EXPECT_EQ(d.cache, "/tmp/x");
  EXPECT_EQ(d.data, "/tmp/x");
}

// A temporary home, removed afterwards.
class OldPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests running side by side out of each other's trees.
    root = fs::temp_directory_path() /
           ("stomp_datadirs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a tree under the same name, and its files
    // would spoil the comparisons.
    fs::remove_all(root);
    fs::create_directories(root);
    // The three paths are only named here, not created, so a move has to create the directories it
    // needs.
    dirs = DataDirs{(root / "config/stomptown").string(), (root / "cache/stomptown").string(),
                    (root / "data/stomptown").string()};
  }
  void TearDown() override { fs::remove_all(root); }

  static void write(const fs::path& p, const std::string& text) {
    // Lets a test name a nested file without preparing its directories. The temporary stream
    // closes at the end of its statement, so the text is in the file before the next step reads
    // it.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every regular file under root, path relative to root -> contents.
  std::map<std::string, std::string> tree() const {
    // Directories are left out, so emptied ones that stay behind do not affect a comparison.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read(e.path());
    return out;
  }

  fs::path root;
  DataDirs dirs;
};

TEST_F(OldPlaces, FilesOfTheOldDataDirectoryMoveToTheirPlacesOnceAndNothingIsLost) {
  // The old place is the new data directory itself, so the database, the screenshot and the
  // unknown notes.txt are already where they belong. Only the settings, the catalogue and the two
  // pictures move, which makes four.
  const fs::path old = dirs.data;
  write(old / "settings.json", R"({"adverts": false})");
  write(old / "json.json", "[catalogue]");
  write(old / "0.jpg", "jpeg0");
  write(old / "12.jpg", "jpeg12");
  write(old / "prefs.sqlite", "db");
  write(old / "screen3.png", "png3");
  write(old / "notes.txt", "not the game's");
  const auto before = tree();

  EXPECT_EQ(dirs.moveFromOldPlaces({old.string()}), 4);

  const std::map<std::string, std::string> want = {
      {"config/stomptown/settings.json", R"({"adverts": false})"},
      {"cache/stomptown/json.json", "[catalogue]"},
      {"cache/stomptown/0.jpg", "jpeg0"},
      {"cache/stomptown/12.jpg", "jpeg12"},
      {"data/stomptown/prefs.sqlite", "db"},
      {"data/stomptown/screen3.png", "png3"},
      {"data/stomptown/notes.txt", "not the game's"},
  };
  EXPECT_EQ(tree(), want);
  EXPECT_EQ(before.size(), want.size());
  // Once: a second start finds nothing left to move.
  EXPECT_EQ(dirs.moveFromOldPlaces({old.string()}), 0);
  EXPECT_EQ(tree(), want);
}

TEST_F(OldPlaces, ARelativeDataHomeIsEmptiedIntoTheNewPlacesWithTheDatabaseLog) {
  const fs::path old = root / "relative/stomptown";
  write(old / "prefs.sqlite", "db");
  write(old / "prefs.sqlite-wal", "wal");
  write(old / "prefs.sqlite-shm", "shm");
  write(old / "prefs.sqlite.broken-1", "broken");
  write(old / "settings.json", "{}");
  write(old / "1.jpg", "jpeg1");
  write(old / "screen1.png", "png1");

  // The first place does not exist and adds nothing. Seven files were written to the second, and
  // six arrive.
  EXPECT_EQ(dirs.moveFromOldPlaces({dirs.data, old.string()}), 6);

  const std::map<std::string, std::string> want = {
      {"config/stomptown/settings.json", "{}"},
      {"cache/stomptown/1.jpg", "jpeg1"},
      {"data/stomptown/prefs.sqlite", "db"},
      {"data/stomptown/prefs.sqlite-wal", "wal"},
      {"data/stomptown/prefs.sqlite.broken-1", "broken"},
      {"data/stomptown/screen1.png", "png1"},
  };
  EXPECT_EQ(tree(), want);  // the shared-memory index is rebuilt, not carried
}

TEST_F(OldPlaces, AFileWhoseNewPlaceIsTakenMovesInBesideItWithItsLog) {
  const fs::path old = root / "relative/stomptown";
  write(fs::path(dirs.data) / "prefs.sqlite", "new db");
  write(fs::path(dirs.data) / "prefs.sqlite-wal", "new wal");
  write(fs::path(dirs.config) / "settings.json", "new settings");
  // With .old-1 already taken, the settings coming in must go on to .old-2 and not overwrite the
  // earlier leftover.
  write(fs::path(dirs.config) / "settings.json.old-1", "older still");
  write(old / "prefs.sqlite", "old db");
  write(old / "prefs.sqlite-wal", "old wal");
  write(old / "settings.json", "old settings");

  // Three files arrive but the count is two: a log that follows its renamed database is not
  // counted separately.
  EXPECT_EQ(dirs.moveFromOldPlaces({old.string()}), 2);

  // SQLite looks for a log under the database's full name plus -wal, so the moved log has to be
  // prefs.sqlite.old-1-wal. Left under its old name it would no longer belong to its database.
  const std::map<std::string, std::string> want = {
      {"config/stomptown/settings.json", "new settings"},
      {"config/stomptown/settings.json.old-1", "older still"},
      {"config/stomptown/settings.json.old-2", "old settings"},
      {"data/stomptown/prefs.sqlite", "new db"},
      {"data/stomptown/prefs.sqlite-wal", "new wal"},
      {"data/stomptown/prefs.sqlite.old-1", "old db"},
      {"data/stomptown/prefs.sqlite.old-1-wal", "old wal"},
  };
  EXPECT_EQ(tree(), want);
}

// A real store written in the old place reads back the same from the new one.
TEST_F(OldPlaces, AMovedStoreKeepsEveryValue) {
  const fs::path old = root / "relative/stomptown";
  fs::create_directories(old);
  {
    // The block closes the store before the move, so no open connection is writing to the files
    // while they change place.
    PrefsStore store((old / PrefsStore::kFileName).string());
    store.SetInt("level", 4);
    store.SetString("name", "rex");
  }
  // Only a lower bound, because the number of files SQLite leaves beside a closed database is not
  // what is tested here.
  EXPECT_GE(dirs.moveFromOldPlaces({old.string()}), 1);
  EXPECT_FALSE(fs::exists(old / PrefsStore::kFileName));
  PrefsStore moved((fs::path(dirs.data) / PrefsStore::kFileName).string());
  EXPECT_EQ(moved.GetInt("level"), 4);
  EXPECT_EQ(moved.GetString("name"), "rex");
}

TEST(DataDirs, OldPlacesAreTheDataDirectoryAndARelativeDataHome) {
  const DataDirs d{"/c", "/k", "/d"};
  // A relative XDG_DATA_HOME is ignored when the directories are chosen, yet it is still searched
  // for old files, with /stomptown appended and after the data directory. An absolute one adds no
  // place.
  EXPECT_EQ(d.oldPlaces(envOf({{"XDG_DATA_HOME", "/abs"}})), std::vector<std::string>{"/d"});
  EXPECT_EQ(d.oldPlaces(envOf({{"XDG_DATA_HOME", "rel"}})), (std::vector<std::string>{"/d", "rel/stomptown"}));
}

}  // namespace
