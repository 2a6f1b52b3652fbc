// The whole game is repeatable: the same seed and script give the same log and store, line for
// line, in two separate runs of the program (fresh data directories, separate address spaces).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/RunGame.h"

namespace {

// Ten seconds of a town with input: walking with the joystick, turning, ramming crates and
// attacking, so physics, AI, scoring and the store all take part.
const char* kScript =
    "at 0 store single = int 1\n"
    "at 0 store selectedDino = int 3\n"
    "at 0 load \"Hra 2\"\n"
    "at 5.5 place tag:Player at nearest:wood 0 0 -6\n"
    "at 5.5 joystick 0 1\n"
    "at 6.5 key Space tap\n"
    "at 7.0 joystick 0.8 0.6\n"
    "at 7.6 call kozaskript.attack\n"
    "at 8.0 place tag:Player at nearest:Rigid 0 0 -5\n"
    "at 8.0 joystick 0 1\n"
    "at 9.5 joystick -0.7 0.7\n"
    "at 10.5 joystick release\n"
    "at 11.5 dump scene\n"
    "at 12 dump store\n"
    "at 12 dump gui\n"
    "at 12.1 quit\n";

std::string runOnce(const std::string& name, const std::string& script, int& status) {
  const std::string data = ::testing::TempDir() + name;
  std::filesystem::remove_all(data);
  std::string out;
  status = stomp::testing::runGame("--headless --seed 11 --data-dir " + data + " --script " + script, out,
                                   "SDL_AUDIODRIVER=dummy");
  return out;
}

}  // namespace

TEST(Determinism, TheSameSeedAndScriptGiveTheSameLogAndStore) {
  const std::string script = ::testing::TempDir() + "determinism.script";
  {
    std::ofstream f(script);
    f << kScript;
  }
  int first = -1, second = -1;
  const std::string a = runOnce("determinism_a", script, first);
  const std::string b = runOnce("determinism_b", script, second);
  ASSERT_EQ(first, 0) << a;
  ASSERT_EQ(second, 0) << b;
  // The run did play: the town loaded and the store was dumped.
  EXPECT_NE(a.find("scene 3 \"Hra 2\" active"), std::string::npos) << a;
  EXPECT_NE(a.find("SkoreDomy = int"), std::string::npos) << a;
  std::istringstream la(a), lb(b);
  for (int line = 1; la || lb; ++line) {
    std::string x, y;
    std::getline(la, x);
    std::getline(lb, y);
    ASSERT_EQ(x, y) << "the runs part at output line " << line;
  }
}
