#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Log.h"

namespace stomp {

namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}
}  // namespace

std::string usage() {
  return "usage: stomptown [--headless] [--data-dir DIR] [--seed N] [--fps N] [--seconds S]\n"
         "                 [--script FILE] [--dump-store] [--dump-gui] [--server HOST:PORT] [--stats]\n"
         "                 [--realtime] [--dump-net] [--viewer] [--stats-from S]\n";
}

bool parseCommandLine(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--dump-store") o.dumpStore = true;
    else if (a == "--dump-gui") o.dumpGui = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--realtime") o.realtime = true;
    else if (a == "--dump-net") o.dumpNet = true;
    else if (a == "--viewer") o.viewer = true;
    else if (a == "--help" || a == "-h") o.help = true;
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
      if (!parseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
        error = "--fps wants a whole number from 1 to 1000, got \"" + escapeForLog(v) + "\"";
        return false;
      }
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      if (!parseNumber(v, s) || !std::isfinite(s) || s < 0) {
        error = "--seconds wants a finite number of seconds, got \"" + escapeForLog(v) + "\"";
        return false;
      }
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
