// The two halves of scripts/kill_test.sh, which runs them with STOMPTOWN_KILL_DIR set: a writer
// that writes as fast as it can until it is killed with SIGKILL, and a check of what it left.
// The writer appends each sequence number to "acks" only after the writes of that number have
// returned: an acknowledged write. They are disabled tests so that ctest leaves them alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

constexpr int kSlots = 16;
constexpr int kBankEvery = 10;

std::string killDir() {
  const char* d = std::getenv("STOMPTOWN_KILL_DIR");
  return d ? d : "";
}

}  // namespace

TEST(StoreKill, DISABLED_WriterRunsUntilKilled) {
  const std::string dir = killDir();
  ASSERT_FALSE(dir.empty()) << "scripts/kill_test.sh runs this";
  PrefsStore s(dir + "/" + PrefsStore::kFileName);
  ASSERT_TRUE(s.persistent());
  const int acks = ::open((dir + "/acks").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ASSERT_GE(acks, 0);
  for (int32_t n = s.GetInt("seq") + 1;; ++n) {
    if (n % kBankEvery == 0) {
      PrefsStore::Transaction banking(s);
      s.SetInt("bankA", n);
      s.SetInt("bankB", n);
    }
    s.SetInt("slot" + std::to_string(n % kSlots), n);
    s.SetInt("seq", n);
    char line[16];
    const int len = std::snprintf(line, sizeof line, "%d\n", n);
    ASSERT_EQ(::write(acks, line, static_cast<size_t>(len)), len);
  }
}

TEST(StoreKill, DISABLED_CheckAfterKill) {
  const std::string dir = killDir();
  ASSERT_FALSE(dir.empty()) << "scripts/kill_test.sh runs this";
  // The last whole line of acks: a kill can only cut the write of a line short.
  int32_t acked = 0;
  {
    std::ifstream f(dir + "/acks");
    std::string text((std::istreambuf_iterator<char>(f)), {});
    const size_t end = text.rfind('\n');
    if (end != std::string::npos) {
      const size_t start = text.rfind('\n', end - 1);
      acked = std::atoi(text.c_str() + (start == std::string::npos ? 0 : start + 1));
    }
  }
  LogCapture log;
  PrefsStore s(dir + "/" + PrefsStore::kFileName);
  int lost = 0;
  if (s.GetInt("seq") < acked) ++lost;
  for (int k = 0; k < kSlots; ++k) {
    const int32_t last = acked - ((acked - k) % kSlots + kSlots) % kSlots;  // latest acked n with n % kSlots == k
    if (last >= 1 && s.GetInt("slot" + std::to_string(k)) < last) ++lost;
  }
  if (s.GetInt("bankA") != s.GetInt("bankB")) ++lost;                    // half a transaction
  if (s.GetInt("bankA") < acked - acked % kBankEvery) ++lost;
  std::printf("kill check: acked %d, stored %d, lost %d%s\n", acked, s.GetInt("seq"), lost,
              log.lines().empty() ? "" : ", the store logged on open");
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(log.lines().empty());
}
