/*
 * Checks the text side of online play, without any connection: script lines become typed commands,
 * and command-line switches become options. A script that cannot be parsed is refused with the
 * number of its line.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Script.h"

using namespace stomp;

TEST(ScriptNet, ParsesTheOnlineCommandsAndRefusesOthers) {
  std::vector<ScriptCommand> cmds;
  ScriptError e;
  ASSERT_TRUE(parseScript("at 0 net connect\nat 1 net create \"CITY  42\"\nat 1 net join \"CITY  42\"\n"
                          "at 2 dump net\nat 3 net vanish\nat 4 net leave\n",
                          cmds, e))
      << e.message;
  using K = ScriptCommand::Kind;
  ASSERT_EQ(cmds.size(), 6u);
  EXPECT_EQ(cmds[0].kind, K::Net);
  EXPECT_EQ(cmds[0].name, "connect");
  EXPECT_EQ(cmds[1].name, "create");
  // The quotes keep the name as one word, and its two spaces must survive.
  EXPECT_EQ(cmds[1].action, "CITY  42");
  EXPECT_EQ(cmds[2].name, "join");
  EXPECT_EQ(cmds[3].kind, K::DumpNet);
  EXPECT_EQ(cmds[4].kind, K::NetVanish);
  EXPECT_EQ(cmds[5].name, "leave");
  // In turn: an unknown verb, a missing room name, a surplus word and an unknown dump target.
  for (const char* bad : {"at 0 net fly\n", "at 0 net create\n", "at 0 net vanish now\n", "at 0 dump network\n"}) {
    std::vector<ScriptCommand> out;
    EXPECT_FALSE(parseScript(bad, out, e)) << bad;
    EXPECT_EQ(e.line, 1);
  }
}

TEST(ScriptNet, TheCommandLineTakesRealtimeAndDumpNet) {
  Options o;
  std::string err;
  ASSERT_TRUE(parseCommandLine({"--headless", "--realtime", "--dump-net"}, o, err)) << err;
  EXPECT_TRUE(o.realtime);
  EXPECT_TRUE(o.dumpNet);
}
