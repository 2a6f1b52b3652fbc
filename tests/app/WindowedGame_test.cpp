// The real game in a window under a private Xvfb: a town with the HUD and the joystick drawn
// over it, a collapsing or exploding prop and particles, taken as a screenshot.
#include <gtest/gtest.h>
#include <stb_image.h>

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
