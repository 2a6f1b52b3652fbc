// The real game in a window under a private Xvfb: a town with the HUD and the joystick drawn
// over it, a collapsing or exploding prop and particles, taken as a screenshot.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/render/VirtualDisplay.h"
#include "tests/app/RunGame.h"

using namespace stomp;
namespace fs = std::filesystem;


TEST(WindowedGame, DrawsATownWithItsInterfaceAndTakesAScreenshot) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed; ./check installs it (package xvfb)";
  VirtualDisplay display;
  ASSERT_TRUE(display.start(1280, 720)) << display.error();
  const fs::path dir = fs::path(::testing::TempDir()) / "windowed_game";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path shot = dir / "town.png";
  const fs::path script = dir / "town.script";
  // Adverts finish at once, so the town start's interstitial does not cover the town.
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "settings.json") << R"({"advertLengthSeconds": 0, "advertLoadSeconds": 0})";
  {
    std::ofstream f(script);
    f << "at 0 store single = int 1\n"
         "at 0 store selectedDino = int 6\n"
         "at 0 load \"Hra\"\n"
         "at 5.5 joystick 0.2 1\n"
         "at 6 call kozaskript.attack\n"
         "at 6.3 screenshot " << shot.string() << "\n"
         "at 6.6 quit\n";
  }
  std::string out;
  const int status = stomp::testing::runGame("--script " + script.string() + " --data-dir " + (dir / "data").string(),
                                             out, "SDL_AUDIODRIVER=dummy");
  ASSERT_EQ(status, 0) << out;
  ASSERT_TRUE(fs::exists(shot)) << out;
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  std::set<uint32_t> colours;
  long skyish = 0;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = px + 3 * i;
    colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    if (p[2] > p[0] + 40 && p[2] > 150) ++skyish;
  }
  // The pause button's light grey at the top right is drawn over the 3D scene.
  const unsigned char* pause = px + 3 * (40 * w + 1200);
  EXPECT_GT(pause[0], 180);
  EXPECT_NEAR(pause[0], pause[2], 20);
  stbi_image_free(px);
  EXPECT_GT(colours.size(), 200u) << "a town has many shades, a blank frame has one";
  EXPECT_GT(skyish, 1000) << "the sky shows above the houses";
}

// Copies that meet online run their scripts on the wall clock. A window whose frames take
// longer than their simulated step (here 1 ms a frame, against several ms to draw the menu
// on one rasteriser thread)
// must take longer steps to keep to it: stepping 1 ms a frame, 5 s of game took a minute of
// wall time, and two such copies drifted apart by seconds.
TEST(WindowedGame, APacedScriptKeepsToTheWallClockWhenFramesTakeLongerThanTheirStep) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed; ./check installs it (package xvfb)";
  VirtualDisplay display;
  ASSERT_TRUE(display.start(1280, 720)) << display.error();
  const fs::path dir = fs::path(::testing::TempDir()) / "windowed_paced";
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path script = dir / "menu.script";
  std::ofstream(script) << "at 0 load \"menuNovy\"\nat 5 quit\n";
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  const int status = stomp::testing::runGame(
      "--realtime --fps 1000 --script " + script.string() + " --data-dir " + (dir / "data").string(), out,
      "SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1", 200);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(status, 0) << out;
  // About 5 s and the start-up; the bound leaves room for a loaded machine.
  EXPECT_LT(wall, 15.0) << "5 s of game took " << wall << " s of wall time";
}
