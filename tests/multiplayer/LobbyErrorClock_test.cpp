// The lobby's three error texts, each shown for 4 s of real time: the game runs paced to the
// wall clock against a room server of this test, and every line of its output is stamped as
// it arrives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include "multiplayer/Protocol.h"
#include "support/NetTestKit.h"
#include "support/OwnedProcess.h"

using namespace stomp;
using namespace stomp::testing;
using Clock = std::chrono::steady_clock;

namespace {

// One GUI dump: its lines up to the lobby panel's timer label (the error text comes just
// before it), and when it arrived.
struct Dump {
  double at = 0.0;    // wall time of its arrival
  double game = 0.0;  // game time it was scheduled at
  bool shows(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

}  // namespace

TEST(LobbyErrorClock, EachErrorTextIsShownForFourSecondsOfWallTime) {
  TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  // A full room: JOIN RANDOM finds none, and its JOIN is refused.
  RawClient full(server.port());
  ASSERT_TRUE(full.hello("DINO 1") && full.create("FULL", 1, {{"MapName", std::string("Hra")}}));

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stomp_lobby_clock_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  // The lobby's advert ends at once, so the clicks below reach the lobby.
  std::ofstream(dir / "data" / "settings.json") << "{\"advertLengthSeconds\": 0}\n";
  // Each error at a whole second; a dump 3.8 s after (still shown) and 4.3 s after (gone).
  std::vector<double> dumpTimes = {8.5};
  {
    std::ofstream s(dir / "lobby.script");
    s << "at 5 click \"MULTIPLAYER\"\nat 7.5 click \"TOWN 1\"\nat 8.5 dump gui\n";
    int at = 10;
    for (const char* click : {"CREATE CITY", "JOIN RANDOM", "JOIN"}) {
      s << "at " << at << " click \"" << click << "\"\n";
      s << "at " << at + 3.8 << " dump gui\nat " << at + 4.3 << " dump gui\n";
      dumpTimes.insert(dumpTimes.end(), {at + 3.8, at + 4.3});
      at += 6;
    }
  }
  OwnedProcess game(STOMPTOWN_BINARY,
                   {"--headless", "--realtime", "--seed", "5", "--seconds", "27", "--data-dir", (dir / "data").string(),
                    "--script", (dir / "lobby.script").string(), "--server", "127.0.0.1:" + std::to_string(server.port())},
                   {"SDL_AUDIODRIVER=dummy"});
  ASSERT_TRUE(game.started());
  // The city name the game drew: a room of that name is made before it tries to create it.
  std::unique_ptr<RawClient> taken;
  size_t seen = 0;
  const std::regex city("textfield .*text=\"(CITY  [0-9]+)\"");
  // 27 s of game; a loaded machine may lag it, never by a minute.
  const auto limit = Clock::now() + std::chrono::seconds(90);
  while (!game.outputClosed() && Clock::now() < limit) {
    full.pump(5);
    if (taken) taken->pump(5);
    std::string name;
    const std::vector<OwnedProcess::Line> now = game.stampedLines();
    for (; seen < now.size() && !taken && name.empty(); ++seen) {
      std::smatch hit;
      if (std::regex_search(now[seen].text, hit, city)) name = hit[1];
    }
    if (!name.empty()) {
      taken = std::make_unique<RawClient>(server.port());
      EXPECT_TRUE(taken->hello("DINO 2") && taken->create(name, 1, {{"MapName", std::string("Hra 2")}}));
    }
  }
  game.wait(5000);
  const int status = game.stop(SIGKILL, 0);
  const std::vector<OwnedProcess::Line> lines = game.stampedLines();
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game ran past its 27 s, or failed";
  ASSERT_TRUE(taken) << "the lobby showed no city name";

  std::vector<Dump> dumps(1);
  for (const OwnedProcess::Line& l : lines) {
    dumps.back().lines.push_back(l.text);
    // The lobby panel's own line, not the menu widget that shows the same countdown.
    if (l.text.rfind("label rect=", 0) == 0 && l.text.find("text=\"TIME TO CHOOSE ROOM") != std::string::npos) {
      dumps.back().at = l.at;
      dumps.emplace_back();
    }
  }
  dumps.pop_back();
  ASSERT_EQ(dumps.size(), dumpTimes.size()) << "a dump is missing";
  for (size_t i = 0; i < dumps.size(); ++i) dumps[i].game = dumpTimes[i];

  // The error texts' times are the game's; the game keeps to the wall clock, lagging a loaded
  // machine and catching up after. How far it strayed is read off this run: every log line
  // and dump pairs a wall time with a game time, and the spread of their differences bounds
  // what 4 s of game time took on the wall. The margins below are that spread, not a guess.
  auto gameTimeOf = [](const std::string& text, double* t) { return std::sscanf(text.c_str(), "[t=%lf ", t) == 1; };
  double lo = 1e9, hi = -1e9;
  auto sample = [&](double wall, double game) {
    if (game < 5.0) return;  // start-up, before the menu paces itself
    lo = std::min(lo, wall - game);
    hi = std::max(hi, wall - game);
  };
  for (const OwnedProcess::Line& l : lines) {
    double t = 0.0;
    if (gameTimeOf(l.text, &t)) sample(l.at, t);
  }
  for (const Dump& d : dumps) sample(d.at, d.game);
  const double jitter = hi - lo;
  // A frame (1/60 s) between a scheduled time and the frame that runs it, and the reader's
  // 5 ms polls of the output.
  constexpr double kSlack = 0.05;
  EXPECT_LT(jitter, 2.0) << "the game did not keep to the wall clock: its lag varied by " << jitter << " s";
  std::printf("the game's clock strayed from the wall clock by %.3f s in this run\n", jitter);
  struct Case {
    const char* failure;  // the lobby's log line
    const char* text;     // the error text it shows
  };
  for (const Case& c : {Case{"lobby: creating the room failed", "Error: Can't create room (room name maybe already used)."},
                        Case{"lobby: joining a random room failed", "Error: Can't join random room (none found)."},
                        Case{"lobby: joining the room failed", "Error: Can't join room (full or unknown room name). "}}) {
    auto failed = std::find_if(lines.begin(), lines.end(), [&](const OwnedProcess::Line& l) { return l.text.find(c.failure) != std::string::npos; });
    ASSERT_NE(failed, lines.end()) << c.failure;
    auto next = std::find_if(dumps.begin(), dumps.end(), [&](const Dump& d) { return d.at > failed->at; });
    ASSERT_TRUE(next != dumps.end() && next + 1 != dumps.end()) << c.failure;
    const Dump &before = *next, &after = *(next + 1);
    EXPECT_TRUE(before.shows(c.text)) << c.text << " is gone early";
    EXPECT_GE(before.at - failed->at, 3.8 - jitter - kSlack)
        << "the dump that still shows " << c.text << " came before 3.8 s of wall time, less the clock's " << jitter << " s";
    EXPECT_FALSE(after.shows(c.text)) << c.text << " is still shown";
    EXPECT_FALSE(after.shows("Error: ")) << "another error text is shown";
    EXPECT_LT(after.at - failed->at, 4.3 + jitter + kSlack) << c.text << " went long after 4 s";
  }
}
