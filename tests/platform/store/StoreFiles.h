#pragma once
// Test helpers for stores on real files: a fresh directory per test, and a child process that
// is killed outright in the middle of a sequence of writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store/PrefsStore.h"
#include "support/OwnedProcess.h"

namespace stomp::testing {

class StoreFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("stomptown-store-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / PrefsStore::kFileName).string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // An empty directory again, for the next case of a table.
  void fresh() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  std::filesystem::path dir;
  std::string path;
};

// Runs `body` on the store at `path` in a child process that is killed outright (no
// destructor, no close) right after the write of `key` has reached SQLite.
inline void killedAfterWriteOf(const std::string& path, std::string_view key,
                               const std::function<void(PrefsStore&)>& body) {
  const auto child = OwnedProcess::forked([&] {
    PrefsStore s(path);
    s.afterWrite = [key](std::string_view written) {
      if (written == key) ::kill(::getpid(), SIGKILL);
    };
    body(s);
    return 0;
  });
  ASSERT_TRUE(child->started());
  const int status = child->wait(60 * 1000).value_or(0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not stopped after the write of " << key;
}

}  // namespace stomp::testing
