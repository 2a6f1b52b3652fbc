/*
 * Checks the frame-time statistics at two levels: the calculation on known durations, then the
 * line the built program prints at exit. Durations go in as seconds and come out as milliseconds.
 * The program tests run headless at a fixed 30 fps, so frame counts are exact while the measured
 * times can only be checked for order.
 */
#include "app/FrameStats.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/RunGame.h"

using namespace stomp;

TEST(FrameStats, PercentilesAreNearestRankOverTheChosenFrames) {
  FrameStats s;
  for (int i = 1; i <= 100; ++i) s.add(i * 0.001);  // 1 ms ... 100 ms, in order
  const auto all = s.summary();
  EXPECT_EQ(all.frames, 100u);
  // Nearest rank takes a recorded value without interpolating: rank 50 of 100 is 50 ms.
  EXPECT_NEAR(all.p50, 50.0, 1e-3);
  EXPECT_NEAR(all.p99, 99.0, 1e-3);
  EXPECT_NEAR(all.max, 100.0, 1e-3);
  // The durations add up to 5050 ms, so 100 frames in 5.05 s give about 19.8 fps.
  EXPECT_NEAR(all.fps, 100.0 / 5.05, 1e-6);
  const auto last = s.summary(10);  // 91 ... 100 ms
  EXPECT_EQ(last.frames, 10u);
  // Rank 5 of the ten values from 91 to 100 is 95.
  EXPECT_NEAR(last.p50, 95.0, 1e-3);
  EXPECT_NEAR(last.max, 100.0, 1e-3);
  EXPECT_EQ(FrameStats().summary().frames, 0u);
}

TEST(HeadlessRunner, StatsPrintsFramesFpsAndFrameTimePercentilesAtExit) {
  std::string out;
  ASSERT_EQ(stomp::testing::runGame("--headless --fps 30 --seconds 1 --stats --data-dir " + ::testing::TempDir() +
                                        "stats_data",
                                    out, "SDL_AUDIODRIVER=dummy"),
            0)
      << out;
  // Searched from the end, since the line is printed at exit, after other output.
  const auto at = out.rfind("stats: frames=30 fps=");
  ASSERT_NE(at, std::string::npos) << out;
  double fps = 0, p50 = 0, p99 = 0, max = 0;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "stats: frames=30 fps=%lf frame_ms p50=%lf p99=%lf max=%lf", &fps, &p50, &p99,
                        &max),
            4)
      << out.substr(at);
  EXPECT_GT(fps, 0.0);
  EXPECT_GT(p50, 0.0);
  EXPECT_LE(p50, p99);
  EXPECT_LE(p99, max);
}

TEST(HeadlessRunner, StatsFromLeavesOutTheFramesBeforeItsSecond) {
  // At 30 fps, 1 s holds 30 frames; from 0.5 s on, the last 15 (frame ends at 16/30 … 30/30 s).
  struct Case {
    const char* from;
    // The space after the number keeps 15 from matching 150. Starting at 2 s, past the end of the
    // run, must give zero frames and still exit with 0.
    const char* want;
  } cases[] = {{"0", "stats: frames=30 "}, {"0.5", "stats: frames=15 "}, {"2", "stats: frames=0 "}};
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(stomp::testing::runGame(std::string("--headless --fps 30 --seconds 1 --stats-from ") + c.from +
                                          " --data-dir " + ::testing::TempDir() + "stats_from_data",
                                      out, "SDL_AUDIODRIVER=dummy"),
              0)
        << out;
    EXPECT_NE(out.find(c.want), std::string::npos) << c.from << "\n" << out;
  }
}
