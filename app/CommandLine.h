#pragma once
// The command line of both programs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stomp {

struct Options {
  bool headless = false;
  std::string dataDir;  // empty: the default data directory
  std::optional<uint64_t> seed;
  int fps = 60;
  std::optional<double> seconds;
  std::string script;
  bool dumpStore = false;
  bool dumpGui = false;
  bool stats = false;  // frame count, fps and frame-time percentiles at exit
  double statsFrom = 0.0;  // simulated seconds before which frames stay out of the stats
  bool viewer = false;  // start in the creature viewer
  std::string server;  // HOST:PORT, empty: embedded server on loopback
  bool realtime = false;  // pace headless frames to the wall clock (on by itself while online)
  bool dumpNet = false;   // the online session at exit
  bool help = false;
  bool version = false;
};

// The longest run --seconds asks for: a day of simulated time (a larger value is cut to it).
inline constexpr double kMaxRunSeconds = 86400.0;

// Returns false with a message for an unknown flag or a bad value.
bool parseCommandLine(const std::vector<std::string>& args, Options& out, std::string& error);
// One line per flag.
std::string usage();
// "stomptown <project version>".
std::string versionText();

}  // namespace stomp
