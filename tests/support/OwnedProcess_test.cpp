// The holder every test that starts a process goes through: it takes its whole group down on
// every path out of a test, and signals nobody it does not own.
#include "support/OwnedProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace stomp::testing;

namespace {

// Gone, or a zombie nobody runs any more (a reaper other than us may not have got to it).
bool ended(pid_t pid, int ms = 3000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const std::optional<ProcStat> s = procStat(pid);
    if (!s || s->state == 'Z') return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// A shell whose background sleep (its child, in its group) prints its pid.
const std::vector<std::string> kShellWithSleeper = {"-c", "sleep 300 & echo sleeper $!; wait"};

pid_t gShell = 0, gSleeper = 0;

void failWhileHoldingAShell() {
  OwnedProcess sh("/bin/sh", kShellWithSleeper);
  gShell = sh.pid();
  gSleeper = std::stoi("0" + sh.waitMatch("^sleeper ([0-9]+)$", 10000));
  ASSERT_TRUE(false) << "a test fails half way";
}

volatile std::sig_atomic_t gTerms = 0;

}  // namespace

TEST(OwnedProcess, AFailedAssertStillKillsAndReapsTheChildAndItsGroup) {
  EXPECT_FATAL_FAILURE(failWhileHoldingAShell(), "a test fails half way");
  ASSERT_GT(gShell, 0);
  ASSERT_GT(gSleeper, 0) << "the shell never said its sleeper's pid";
  // Reaped by us: it is no child of ours any more, not even a zombie.
  errno = 0;
  EXPECT_EQ(::waitpid(gShell, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(ended(gSleeper)) << "the shell's own child outlived the holder";
}

TEST(OwnedProcess, AChildThatIgnoresTheStopSignalIsKilledAfterTheGrace) {
  OwnedProcess sh("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 1; done"});
  ASSERT_FALSE(sh.waitMatch("^ready$", 10000).empty());
  const auto t0 = std::chrono::steady_clock::now();
  const int status = sh.stop(SIGTERM, 300);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
  EXPECT_EQ(sh.pid(), -1);
  EXPECT_FALSE(sh.running());
}

// A reaped child's pid may belong to anyone next: the holder never signals it, and never
// the test's own group (kill(0, ...)), which would stop the test itself.
TEST(OwnedProcess, NeverSignalsAReapedChildOrTheTestsOwnGroup) {
  struct sigaction count {}, old{};
  count.sa_handler = [](int) { gTerms = gTerms + 1; };
  ASSERT_EQ(::sigaction(SIGTERM, &count, &old), 0);
  {
    OwnedProcess quick("/bin/sh", {"-c", "exit 3"});
    ASSERT_TRUE(quick.started());
    ASSERT_TRUE(quick.wait(10000).has_value());
    EXPECT_EQ(quick.exitCode(), 3);
    EXPECT_EQ(quick.pid(), -1);
    EXPECT_FALSE(quick.signal(SIGTERM));
    EXPECT_EQ(quick.stop(SIGTERM), quick.stop(SIGTERM)) << "stopping twice reports the one exit";
  }
  {
    // exec fails: the child exits 127 on its own, and is ours until reaped.
    OwnedProcess missing("/nonexistent/program", {});
    ASSERT_TRUE(missing.wait(10000).has_value());
    EXPECT_EQ(missing.exitCode(), 127);
    EXPECT_FALSE(missing.signal(SIGTERM));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(gTerms, 0) << "the test's own process got a SIGTERM";
  ::sigaction(SIGTERM, &old, nullptr);
}

// A test process that dies (a crash, ctest's timeout) takes its children along, though they
// sit in groups of their own.
TEST(OwnedProcess, ChildrenDieWithTheTestThatOwnsThem) {
  auto test = OwnedProcess::forked([] {
    OwnedProcess sleeper("/bin/sleep", {"300"});
    std::printf("sleeper %d\n", static_cast<int>(sleeper.pid()));
    std::fflush(stdout);
    ::pause();
    return 0;
  });
  const std::string pid = test->waitMatch("^sleeper ([0-9]+)$", 10000);
  ASSERT_FALSE(pid.empty());
  const pid_t sleeper = std::stoi(pid);
  ASSERT_GT(sleeper, 0);
  const std::optional<ProcStat> s = procStat(sleeper);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->pgrp, sleeper) << "the sleeper is not in a group of its own";
  EXPECT_NE(s->pgrp, procStat(test->pid())->pgrp);
  const int status = test->stop(SIGKILL, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(ended(sleeper)) << "the sleeper outlived the test process that owned it";
}

// Lines come as the child wrote them, each stamped; a match looks at content, in any order.
TEST(OwnedProcess, MatchesOutputByContentAndKeepsALastLineWithoutNewline) {
  OwnedProcess sh("/bin/sh", {"-c", "echo 'listening on 127.0.0.1:99' >&2; echo 1234; printf tail"}, {"STOMP_X=1"});
  ASSERT_TRUE(sh.wait(10000).has_value());
  ASSERT_TRUE(sh.waitOutputClosed(5000));
  EXPECT_EQ(sh.waitMatch("^([0-9]+)$", 0), "1234");
  EXPECT_EQ(sh.waitMatch("^listening on 127\\.0\\.0\\.1:([0-9]+)$", 0), "99");
  EXPECT_EQ(sh.waitMatch("^tail$", 0), "tail");
  EXPECT_EQ(sh.waitMatch("^absent$", 1000), "");
  OwnedProcess env("/bin/sh", {"-c", "echo \"x=$STOMP_X\""}, {"STOMP_X=7"});
  EXPECT_EQ(env.waitMatch("^x=(.*)$", 10000), "7");
}
