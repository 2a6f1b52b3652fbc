#include "platform/store/PrefsStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"

using namespace stomp;
namespace fs = std::filesystem;

namespace {

class StoreDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomptown-store-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / PrefsStore::kFileName).string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
};

}  // namespace

TEST(PrefsStore, AbsentKeysReadAsDefaults) {
  PrefsStore s;
  EXPECT_EQ(s.GetInt("skore"), 0);
  EXPECT_EQ(s.GetFloat("xp"), 0.0f);
  EXPECT_EQ(s.GetString("PlayerName"), "");
  EXPECT_FALSE(s.HasKey("skore"));
}

TEST(PrefsStore, KeysAreCaseSensitiveAndAnotherTypeReadsAsDefault) {
  PrefsStore s;
  s.SetString("PlayerName", "Rex");
  s.SetString("playerName", "rex");
  s.SetInt("level", 7);
  EXPECT_EQ(s.GetString("PlayerName"), "Rex");
  EXPECT_EQ(s.GetString("playerName"), "rex");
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
  const std::string hostile = "Ящер \"quoted\"'; DROP TABLE prefs; --";
  {
    PrefsStore s(path);
    s.SetInt("index", -1);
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
  PrefsStore s(path);
  EXPECT_FALSE(s.HasKey("level"));
}

TEST_F(StoreDir, AWriteSurvivesAProcessKilledRightAfterIt) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrefsStore s(path);
    s.SetInt("skore", 4321);
    s.SetFloat("xp", 0.25f);
    ::kill(::getpid(), SIGKILL);  // no destructor, no close
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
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
  PrefsStore again(path);
  EXPECT_EQ(again.GetInt("level"), 3);
}

TEST(PrefsStore, DumpListsEveryKeyWithItsType) {
  PrefsStore s;
  s.SetInt("level", 3);
  s.SetFloat("xp", 0.5f);
  s.SetString("PlayerName", "x");
  EXPECT_EQ(s.dump(), "PlayerName = string \"x\"\nlevel = int 3\nxp = float 0.5\n");
}
