// The programs as a user and an operator meet them: the command line, the start without a
// display, and the first start after an older version.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"

using namespace stomp;
namespace fs = std::filesystem;

namespace {

// A status of -1 marks a run that did not exit normally; real exit codes lie between 0 and 255, so
// the two cannot be confused.
struct Outcome {
  int status = -1;
  std::string out, err;
  double seconds = 0;
};

// A file that can't be opened gives an empty string rather than a failure, so a missing file shows
// up as a mismatch against the expected text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command line with standard output and error kept apart.
Outcome runApart(const std::string& cmd) {
  // The process id keeps test programs running side by side apart, and the counter keeps the calls
  // within one of them apart; otherwise they would overwrite each other's output files.
  static int n = 0;
  const fs::path base = fs::temp_directory_path() / ("stomp_startup_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
  // The parentheses make the redirections cover the whole of cmd. In "cd work && env ... game"
  // they would otherwise apply to the last command only. With /dev/null as input, a program that
  // reads gets end of file instead of waiting at the terminal.
  const std::string full = "(" + cmd + ") >" + base.string() + ".out 2>" + base.string() + ".err </dev/null";
  const auto t0 = std::chrono::steady_clock::now();
  const int status = std::system(full.c_str());
  Outcome r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512,
  // and WEXITSTATUS turns it back into 2.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(base.string() + ".out");
  r.err = slurp(base.string() + ".err");
  fs::remove(base.string() + ".out");
  fs::remove(base.string() + ".err");
  return r;
}

const std::string kGame = STOMPTOWN_BINARY;

TEST(CommandLine, TakesAValueAfterAnEqualsSignAsWellAsAfterTheFlag) {
  Options a, b;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"--seed", "7", "--data-dir", "/x", "--seconds", "2.5", "--server", "h:1"}, a, error));
  ASSERT_TRUE(parseCommandLine({"--seed=7", "--data-dir=/x", "--seconds=2.5", "--server=h:1"}, b, error)) << error;
  EXPECT_EQ(b.seed, a.seed);
  EXPECT_EQ(b.dataDir, a.dataDir);
  EXPECT_EQ(b.seconds, a.seconds);
  EXPECT_EQ(b.server, a.server);
  // A value may itself hold '='.
  ASSERT_TRUE(parseCommandLine({"--script=a=b.script"}, b, error));
  // Only the first '=' separates flag from value. A cut at the last one would leave "--script=a"
  // as the flag.
  EXPECT_EQ(b.script, "a=b.script");
}

TEST(CommandLine, RefusesBadFlagsWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Each text is only part of the message, so the wording around it may change. "--bogus=1" must
  // be reported as "--bogus", with the value already split off.
  const Case cases[] = {
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--version=2"}, "--version takes no value"},
      {{"--seed="}, "--seed wants a whole number"},
      {{"--data-dir="}, "--data-dir needs a directory"},
      {{"--fps=0"}, "--fps wants"},
      {{"--seed"}, "--seed needs a value"},
      {{"--bogus=1"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option \"-x\""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a message left by one case can't satisfy the next.
    Options o;
    std::string error;
    EXPECT_FALSE(parseCommandLine(c.args, o, error)) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
  }
}

TEST(CommandLine, HelpHasALineForEveryFlag) {
  const std::string help = usage();
  // The space after "--stats" matters: without it the line for "--stats-from S" would match as
  // well, and a missing "--stats" would go unnoticed.
  for (const char* flag : {"--headless", "--data-dir DIR", "--seed N", "--fps N", "--seconds S", "--script FILE",
                           "--server HOST:PORT", "--viewer", "--realtime", "--stats ", "--stats-from S", "--dump-store",
                           "--dump-gui", "--dump-net", "--version", "--help"}) {
    // The newline and indent tie the match to the start of a line, so a flag merely mentioned in
    // another flag's description does not count. A flag with a short form begins its line with
    // "-h, " instead, which the second search covers.
    const auto at = help.find(std::string("\n  ") + flag);
    const auto atShort = help.find(std::string("  -h, ") + flag);
    EXPECT_TRUE(at != std::string::npos || atShort != std::string::npos) << flag;
  }
}

TEST(Programs, PrintTheirVersionAndHelpOnStandardOutput) {
  const Outcome v = runApart(kGame + " --version");
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("stomptown ") + STOMPTOWN_VERSION + "\n");
  EXPECT_EQ(v.err, "");
  const Outcome h = runApart(kGame + " --help");
  EXPECT_EQ(h.status, 0);
  // The test calls the same usage() itself, so the program must print that text whole, with
  // nothing before or after it.
  EXPECT_EQ(h.out, usage());
#ifdef STOMPTOWN_SERVER_BINARY
  const Outcome sv = runApart(std::string(STOMPTOWN_SERVER_BINARY) + " --version");
  EXPECT_EQ(sv.status, 0);
  EXPECT_EQ(sv.out, std::string("stomptown-server ") + STOMPTOWN_VERSION + "\n");
  const Outcome sh = runApart(std::string(STOMPTOWN_SERVER_BINARY) + " --help");
  EXPECT_EQ(sh.status, 0);
  for (const char* flag : {"--bind ADDR", "--port P", "--clock-rate R", "--max-rooms N", "--directory URL",
                           "--advertise HOST:PORT", "--version", "--help"})
    EXPECT_NE(sh.out.find(flag), std::string::npos) << flag;
#endif
}

TEST(Programs, PutCommandLineErrorsOnStandardErrorOnly) {
  const Outcome g = runApart(kGame + " --headless --seed=abc");
  EXPECT_EQ(g.status, 2);
  EXPECT_EQ(g.out, "");
  EXPECT_NE(g.err.find("--seed wants a whole number, got \"abc\""), std::string::npos) << g.err;
#ifdef STOMPTOWN_SERVER_BINARY
  // A port above the highest possible, 65535, an unknown flag, and a flag whose value is missing.
  for (const char* args : {" --port=70000", " --nope 1", " --port"}) {
    const Outcome s = runApart(std::string(STOMPTOWN_SERVER_BINARY) + args);
    EXPECT_EQ(s.status, 2) << args;
    EXPECT_EQ(s.out, "") << args;
    EXPECT_NE(s.err.find("stomptown-server: "), std::string::npos) << args << ": " << s.err;
  }
  // The value after '=' is taken: a free port, then stopped.
  const Outcome s = runApart("timeout --preserve-status -s INT 1 " + std::string(STOMPTOWN_SERVER_BINARY) + " --port=0 --bind=127.0.0.1");
  // timeout sends an interrupt after one second, and --preserve-status passes on the server's own
  // exit status instead of timeout's 124. So 0 means that the server took the interrupt as a
  // normal stop.
  EXPECT_EQ(s.status, 0) << s.err;
  // Port 0 lets the system pick a free port, so the number is unknown and the match ends at the
  // colon.
  EXPECT_NE(s.out.find("listening on 127.0.0.1:"), std::string::npos) << s.out;
#endif
}

TEST(Programs, LogWarningsAndErrorsOnStandardError) {
  const fs::path dir = fs::temp_directory_path() / ("stomp_startup_log_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  // The unnamed stream closes at the end of the statement, so the text is on disk before the game
  // starts. Unreadable settings must be reported by file name but must not stop the game.
  std::ofstream(dir / "data/settings.json") << "not json";
  const Outcome r = runApart("SDL_AUDIODRIVER=dummy " + kGame + " --headless --seconds 0.1 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("settings.json"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("warning:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
  fs::remove_all(dir);
}

// Without a display SDL would fall back to drawing off screen, unseen, at full cost.
TEST(Programs, WithoutADisplaySayOnceWhyAndStop) {
  // No display variables at all; an X display number where no server is expected; and a runtime
  // directory, where a Wayland client looks for its default socket, that should hold none.
  for (const char* display : {"env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR", "env -u WAYLAND_DISPLAY DISPLAY=:987",
                              "env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR=/tmp"}) {
    // A game that runs on is ended after 20 seconds, so the test fails instead of hanging.
    const Outcome r = runApart(std::string(display) + " SDL_AUDIODRIVER=dummy timeout 20 " + kGame + " --data-dir /nonexistent/x");
    EXPECT_EQ(r.status, 1) << display;
    EXPECT_EQ(r.out, "") << display;
    EXPECT_NE(r.err.find("stomptown: no display found"), std::string::npos) << display << ": " << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
    // One newline means one line in all, so extra messages from a library would fail here too.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // It stops at once (well under a second when the machine is idle); the bound leaves room
    // for a loaded machine while still catching a game that runs on.
    EXPECT_LT(r.seconds, 5.0) << display;
    EXPECT_FALSE(fs::exists("/nonexistent/x"));
  }
}

// An older version kept settings and downloads in the data directory, and took a relative
// XDG_DATA_HOME against the current directory: the first start puts each file in its place.
TEST(Programs, FirstStartMovesTheOldVersionsFilesToTheXdgPlacesAndLosesNothing) {
  const fs::path home = fs::temp_directory_path() / ("stomp_startup_home_" + std::to_string(::getpid()));
  fs::remove_all(home);
  const fs::path oldData = home / ".local/share/stomptown";
  // The game is started from home/work, so the relative "reldata" used to lead here.
  const fs::path relative = home / "work/reldata/stomptown";
  fs::create_directories(oldData);
  fs::create_directories(relative);
  std::ofstream(oldData / "settings.json") << R"({"adverts": false})";
  std::ofstream(oldData / "json.json") << "[]";
  // The two pictures differ in content, "jpeg" and "jpeg1", so a mix-up between the two old places
  // would show.
  std::ofstream(oldData / "0.jpg") << "jpeg";
  std::ofstream(relative / "screen4.png") << "png";
  std::ofstream(relative / "1.jpg") << "jpeg1";

  // HOME leads into the temporary tree, and the config and cache variables are unset so that the
  // tester's own settings can't send files elsewhere. The XDG rules have a relative XDG_DATA_HOME
  // ignored, which leaves .local/share under HOME as the data directory.
  const std::string env = "cd " + (home / "work").string() + " && env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME=" +
                          home.string() + " XDG_DATA_HOME=reldata SDL_AUDIODRIVER=dummy ";
  const Outcome r = runApart(env + kGame + " --headless --seconds 0.1 --dump-store");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(slurp(home / ".config/stomptown/settings.json"), R"({"adverts": false})");
  EXPECT_EQ(slurp(home / ".cache/stomptown/json.json"), "[]");
  EXPECT_EQ(slurp(home / ".cache/stomptown/0.jpg"), "jpeg");
  EXPECT_EQ(slurp(home / ".cache/stomptown/1.jpg"), "jpeg1");
  // A screenshot is data, so it ends up in the data directory, unlike the downloads, which go to
  // the cache.
  EXPECT_EQ(slurp(oldData / "screen4.png"), "png");
  EXPECT_TRUE(fs::exists(oldData / "prefs.sqlite"));
  // Moved, not copied: the old names must be gone.
  for (const char* gone : {"settings.json", "json.json", "0.jpg"}) EXPECT_FALSE(fs::exists(oldData / gone)) << gone;
  EXPECT_TRUE(fs::is_empty(relative));
  EXPECT_NE(r.out.find("moved \"" + (oldData / "settings.json").string() + "\" to \"" +
                       (home / ".config/stomptown/settings.json").string() + "\""),
            std::string::npos)
      << r.out;
  // Once: the second start moves nothing.
  const Outcome again = runApart(env + kGame + " --headless --seconds 0.1");
  // The same home is used again, with the files already in their new places.
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(again.out.find("moved "), std::string::npos) << again.out;
  fs::remove_all(home);
}

}  // namespace
