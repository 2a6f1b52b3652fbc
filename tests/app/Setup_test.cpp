/*
 * Checks which command lines personPlaying takes for a person at the game: headless, scripted or
 * timed runs do not count.
 */
#include "app/Setup.h"

#include <gtest/gtest.h>

using namespace stomp;

namespace {
struct PlayingCase {
  std::vector<std::string> args;
  bool playing;
};
}  // namespace

// Options come from the real parser. A frame rate alone keeps the run a played one.
TEST(Setup, OnlyAWindowedUnscriptedUntimedRunCountsAsAPersonPlaying) {
  const PlayingCase cases[] = {
      {{}, true},
      {{"--fps", "30"}, true},
      {{"--headless"}, false},
      {{"--script", "x.script"}, false},
      {{"--seconds", "5"}, false},
      {{"--seconds", "5", "--stats"}, false},
  };
  for (const auto& c : cases) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseCommandLine(c.args, o, error)) << error;
    EXPECT_EQ(personPlaying(o), c.playing) << ::testing::PrintToString(c.args);
  }
}
