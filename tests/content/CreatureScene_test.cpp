// The creature ground in a window under a private Xvfb: the carnotaur turns its head to the
// right mouse button and the mouse, and the screenshot shows it.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>

#include "platform/render/VirtualDisplay.h"
#include "tests/app/RunGame.h"

using namespace stomp;
namespace fs = std::filesystem;

TEST(CreatureScene, DrawsTheCreaturesAndTheirHeadTurnsWithTheMouse) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed; ./check installs it (package xvfb)";
  VirtualDisplay display;
  ASSERT_TRUE(display.start(1280, 720)) << display.error();
  const fs::path dir = fs::path(::testing::TempDir()) / "creature_scene";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Two runs from the same start: one looks right with the mouse, the other only breathes.
  auto shots = [&](const std::string& tag, bool looking, std::string& out) {
    const fs::path script = dir / (tag + ".script");
    std::ofstream f(script);
    f << "at 0 load \"Creatures\"\n"
      << "at 1.0 screenshot " << (dir / (tag + "_0.png")).string() << "\n";
    if (looking) f << "at 1.0 mouse right down\nat 1.0 axis \"Mouse X\" 0.5\nat 1.4 axis \"Mouse X\" 0\n";
    f << "at 1.6 dump fields carn_cs\n"
      << "at 1.6 screenshot " << (dir / (tag + "_1.png")).string() << "\n"
      << "at 1.7 quit\n";
    f.close();
    return stomp::testing::runGame("--script " + script.string() + " --data-dir " + (dir / tag).string(), out,
                                   "SDL_AUDIODRIVER=dummy");
  };
  // Creature pixels: neither the grass's green nor the sky's blue.
  auto body = [](const unsigned char* p) { return !(p[1] > p[0] + 30 && p[1] > p[2]) && !(p[2] > p[0] + 40); };
  auto compare = [&](const std::string& tag, long& bodyPixels) {
    int w = 0, h = 0, n = 0;
    unsigned char* a = stbi_load((dir / (tag + "_0.png")).string().c_str(), &w, &h, &n, 3);
    unsigned char* b = stbi_load((dir / (tag + "_1.png")).string().c_str(), &w, &h, &n, 3);
    long changed = 0;
    bodyPixels = 0;
    if (!a || !b) return -1L;
    for (int i = 0; i < w * h; ++i) {
      const bool in = body(a + 3 * i), inNow = body(b + 3 * i);
      bodyPixels += in;
      changed += in != inNow;
    }
    stbi_image_free(a);
    stbi_image_free(b);
    return changed;
  };
  std::string out, still;
  ASSERT_EQ(shots("look", true, out), 0) << out;
  ASSERT_EQ(shots("still", false, still), 0) << still;
  EXPECT_NE(out.find("carn_cs.spineYaw = float 1"), std::string::npos) << out;  // 24 frames of 0.5, clamped at 25
  long bodyPixels = 0, stillBody = 0;
  const long turned = compare("look", bodyPixels);
  const long breathing = compare("still", stillBody);
  EXPECT_GT(bodyPixels, 5000) << "two dinosaurs stand in view";
  EXPECT_GT(turned, 2 * breathing + 200) << "the turned head and neck cover other pixels (" << turned << " against "
                                         << breathing << ")";
}
