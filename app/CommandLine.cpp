/*
 * Turns the program's arguments into an Options record and supplies the texts printed for help and
 * version. The parser walks the arguments once, left to right, splitting an inline value off a
 * long option before matching its name. Options that need a value all fetch it through one local
 * helper, then check it before the walk goes on. The first bad argument ends the parse with a
 * message in the caller's error string, and options read before it stay written.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <optional>

#include "platform/core/Log.h"

namespace stomp {

namespace {
// Succeeds only if the number fills the whole string: "60" passes, while "60x", "" and " 60" fail.
// A minus sign is refused for an unsigned type, and a number too large for the type fails through
// the error code.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

// Nothing ties this text to the parser, so a new option has to be added in both places.
std::string usage() {
  return "usage: stomptown [OPTION]...\n"
         "A 3D action game: you are a dinosaur wrecking a town. Without options it opens a window.\n"
         "Options take their value as the next argument or after '=' (--seed=7).\n"
         "  --headless          run without a window, on simulated time\n"
         "  --data-dir DIR      keep settings, cache, progress and screenshots in DIR\n"
         "                      (default: the XDG config, cache and data directories)\n"
         "  --seed N            seed of the game's random numbers (whole number)\n"
         "  --fps N             simulated frames per second, 1 to 1000 (default 60)\n"
         "  --seconds S         stop after S seconds of simulated time\n"
         "  --script FILE       play the commands of FILE (see the README)\n"
         "  --server HOST:PORT  room server for online play (default: an embedded one)\n"
         "  --viewer            start in the creature viewer\n"
         "  --realtime          pace a headless run to the wall clock\n"
         "  --stats             print the frame count and frame times at exit\n"
         "  --stats-from S      count only frames after S simulated seconds (implies --stats)\n"
         "  --dump-store        print the saved progress at exit\n"
         "  --dump-gui          print the on-screen controls at exit\n"
         "  --dump-net          print the online session at exit\n"
         "  --version           print the version and exit\n"
         "  -h, --help          print this help and exit\n";
}

std::string versionText() { return std::string("stomptown ") + STOMPTOWN_VERSION + "\n"; }

// A repeated option overwrites its earlier value, so the last one wins.
bool parseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    // "--flag=value" is "--flag value".
    std::string a = args[i];
    std::optional<std::string> inlineValue;
    if (a.starts_with("--")) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        inlineValue = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    // Takes the inline value if there is one, otherwise the next argument, and moves the loop
    // index past it so it isn't read as an option. That argument is taken as it stands, even with
    // a leading dash: "--seconds -1" gets as far as the range check.
    auto value = [&](std::string& v) {
      if (inlineValue) {
        v = *inlineValue;
        inlineValue.reset();
        return true;
      }
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    // A long switch left out of this list would silently ignore an inline value, so
    // "--headless=no" would turn headless on.
    static const char* const kSwitches[] = {"--headless", "--dump-store", "--dump-gui", "--stats", "--realtime",
                                            "--dump-net", "--viewer",     "--help",     "--version"};
    if (inlineValue && std::find(std::begin(kSwitches), std::end(kSwitches), a) != std::end(kSwitches)) {
      error = a + " takes no value, got \"" + escapeForLog(*inlineValue) + "\"";
      return false;
    }
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--dump-store") o.dumpStore = true;
    else if (a == "--dump-gui") o.dumpGui = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--realtime") o.realtime = true;
    else if (a == "--dump-net") o.dumpNet = true;
    else if (a == "--viewer") o.viewer = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
      if (o.dataDir.empty()) {
        error = "--data-dir needs a directory";
        return false;
      }
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--server") {
      if (!value(o.server)) return false;
      // The last colon splits host from port, so a host may itself contain colons. Only the port's
      // value is checked.
      const auto colon = o.server.rfind(':');
      int port = 0;
      if (colon == std::string::npos || colon == 0 || !parseNumber(o.server.substr(colon + 1), port) || port <= 0 ||
          port > 65535) {
        error = "--server wants HOST:PORT, got \"" + escapeForLog(o.server) + "\"";
        return false;
      }
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (!value(v)) return false;
      if (!parseNumber(v, s)) {
        error = "--seed wants a whole number, got \"" + escapeForLog(v) + "\"";
        return false;
      }
      o.seed = s;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      // The run loops divide by this number, so zero must not get through.
      if (!parseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
        error = "--fps wants a whole number from 1 to 1000, got \"" + escapeForLog(v) + "\"";
        return false;
      }
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      // The number parser accepts "inf" and "nan", and a NaN would slip past the sign test alone.
      if (!parseNumber(v, s) || !std::isfinite(s) || s < 0) {
        error = "--seconds wants a finite number of seconds, got \"" + escapeForLog(v) + "\"";
        return false;
      }
      // For example, 100000 becomes 86400.
      o.seconds = std::min(s, kMaxRunSeconds);
    } else if (a == "--stats-from") {
      double s = 0;
      if (!value(v)) return false;
      if (!parseNumber(v, s) || !std::isfinite(s) || s < 0) {
        error = "--stats-from wants a finite number of seconds, got \"" + escapeForLog(v) + "\"";
        return false;
      }
      o.statsFrom = s;
      o.stats = true;
    } else {
      error = "unknown option \"" + escapeForLog(a) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace stomp
