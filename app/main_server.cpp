// stomptown-server: the room server of online play, on ENet.
//   stomptown-server [--bind ADDR] [--port P] [--clock-rate R] [--max-rooms N] [--max-peers N]
//                    [--max-per-address N] [--lobby-idle S] [--stats-every S] [--buffered-per-second N]
//                    [--directory redis://HOST:PORT --advertise HOST:PORT] [--version] [--help]
// Port 0 takes any free port; the first line printed is "listening on ADDR:PORT". With a
// directory the server is one of a fleet that shares one lobby on Redis; players reach it at
// the advertised address (port 0 there: the bound port).
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "multiplayer/Protocol.h"
#include "platform/net/Directory.h"
#include "platform/net/RoomServer.h"

namespace {

// Runs the room server as a single-threaded process: the command line is turned into a config, the
// server is started, its address is announced on stdout, and one loop then services the network
// until SIGINT or SIGTERM. The signal handler only sets this flag, which the loop tests between
// service calls, so the orderly shutdown runs in main and not inside a handler. Exit status is 0
// after a normal stop, --help or --version, 1 when the server cannot start, and 2 for a bad
// command line or a directory that cannot be created.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// The limits quoted here repeat the ranges checked in main, so change both together. The defaults
// are not set in main: an option left out keeps whatever the config already holds.
constexpr const char* kUsage =
    "usage: stomptown-server [OPTION]...\n"
    "The room server of Stomptown's online play, on ENet. Options take their value as the\n"
    "next argument or after '=' (--port=27960).\n"
    "  --bind ADDR           address to listen on (default 127.0.0.1)\n"
    "  --port P              UDP port, 0 for any free one (default 0)\n"
    "  --clock-rate R        room clock ticks per second\n"
    "  --max-rooms N         most rooms at once, 1 to 100000\n"
    "  --max-peers N         most connections at once, 1 to 4000\n"
    "  --max-per-address N   most connections from one address (default 16)\n"
    "  --lobby-idle S        seconds a silent lobby connection is kept (default 30)\n"
    "  --stats-every S       print a line of figures every S seconds\n"
    "  --buffered-per-second N  buffered calls a player may send each second (default 30)\n"
    "  --directory URL       redis://HOST:PORT of a fleet's shared lobby (with --advertise)\n"
    "  --advertise HOST:PORT where players reach this server (port 0: the bound port)\n"
    "  --version             print the version and exit\n"
    "  -h, --help            print this help and exit\n"
    "STOMPTOWN_REDIS_PASSWORD in the environment is the directory's Redis password.\n";

// A bad command line: the reason and a pointer to --help, on stderr, status 2.
int badUsage(const std::string& why) {
  std::fprintf(stderr, "stomptown-server: %s\nTry 'stomptown-server --help' for the options.\n", why.c_str());
  return 2;
}

// Accepts text only if strtod consumes all of it and the result lies in [lo, hi], both ends
// included. "12x" stops at the x, an empty string leaves end at text, and "nan" parses but fails
// both comparisons, so all three are refused. `out` is written even on failure; use it only after
// a true result.
bool number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text && out >= lo && out <= hi;
}

// Resident memory in MB, from /proc.
double residentMb() {
  // The second field of statm is the resident size in pages, hence the page size factor: 512 pages
  // of 4096 bytes give 2.0 MB. If the file cannot be read, the result is 0.
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Traffic is shown as the difference between two snapshots over `seconds`, which must be above
// zero: 3000 messages more after 10 s print as 300/s. The counters are unsigned, so `now` must be
// the later snapshot. Refused and turned away are printed as they stand in `now`, not as rates.
void printStats(const stomp::net::ServerStats& now, const stomp::net::ServerStats& was, double seconds) {
  auto rate = [&](uint64_t a, uint64_t b) { return static_cast<double>(a - b) / seconds; };
  std::printf("stats: %zu rooms, %zu players, %zu connections, %.0f messages in/s, %.0f out/s, %.0f KB in/s, "
              "%.0f KB out/s, %llu refused, %llu turned away, %zu logged, %.1f MB resident\n",
              now.rooms, now.players, now.peers, rate(now.received, was.received), rate(now.relayed, was.relayed),
              rate(now.bytesIn, was.bytesIn) / 1024.0, rate(now.bytesOut, was.bytesOut) / 1024.0,
              static_cast<unsigned long long>(now.refused), static_cast<unsigned long long>(now.turnedAway), now.logged,
              residentMb());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  stomp::net::ServerConfig cfg;
  cfg.schema = stomp::gameProtocol();
  stomp::net::DirectoryConfig dir;
  double statsEvery = 0;
  for (int i = 1; i < argc; ++i) {
    // "--flag=value" is "--flag value".
    std::string a = argv[i];
    std::string v;
    bool hasValue = false;
    // Only the first '=' splits, so a value may contain more of them. "--bind=" counts as having a
    // value, an empty one, and does not take the next argument.
    if (const auto eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
      v = a.substr(eq + 1);
      a.resize(eq);
      hasValue = true;
    }
    // Acts as soon as it is reached: a mistake earlier on the line is reported first, and anything
    // after it is never looked at.
    if (a == "--help" || a == "-h" || a == "--version") {
      if (hasValue) return badUsage(a + " takes no value");
      std::fputs(a == "--version" ? "stomptown-server " STOMPTOWN_VERSION "\n" : kUsage, stdout);
      return 0;
    }
    // A new option has to be added both here and to the chain below. Listed only here, it would
    // end in "bad value"; handled only below, it would be "unknown option".
    static const char* const kValued[] = {"--bind",      "--port",           "--clock-rate", "--max-rooms",
                                          "--max-peers", "--max-per-address", "--lobby-idle", "--stats-every",
                                          "--buffered-per-second", "--directory", "--advertise"};
    bool known = false;
    for (const char* k : kValued) known = known || a == k;
    if (!known) return badUsage("unknown option \"" + a + "\"");
    if (!hasValue) {
      if (i + 1 >= argc) return badUsage(a + " needs a value");
      v = argv[++i];
    }
    double x = 0;
    // A failed number check makes its branch false, and since no other name matches, control falls
    // to the last else, which reports the value. Whole-number settings drop the fraction (2.9
    // rooms become 2), while the idle time is scaled to milliseconds first, so 0.5 s becomes 500.
    // A repeated option overwrites the earlier one.
    if (a == "--bind") cfg.bindAddress = v;
    else if (a == "--port" && number(v.c_str(), 0, 65535, x)) cfg.port = static_cast<uint16_t>(x);
    else if (a == "--clock-rate" && number(v.c_str(), 0.001, 1e6, x)) cfg.clockRate = x;
    else if (a == "--max-rooms" && number(v.c_str(), 1, 100000, x)) cfg.maxRooms = static_cast<int>(x);
    else if (a == "--max-peers" && number(v.c_str(), 1, 4000, x)) cfg.maxPeers = static_cast<size_t>(x);
    else if (a == "--max-per-address" && number(v.c_str(), 1, 4000, x)) cfg.maxPerAddress = static_cast<size_t>(x);
    else if (a == "--lobby-idle" && number(v.c_str(), 0.1, 86400, x)) cfg.lobbyIdleMs = static_cast<int>(x * 1000);
    else if (a == "--stats-every" && number(v.c_str(), 0.1, 86400, x)) statsEvery = x;
    else if (a == "--buffered-per-second" && number(v.c_str(), 1, 1e6, x)) cfg.maxBufferedPerSecond = static_cast<int>(x);
    else if (a == "--directory") dir.url = v;
    else if (a == "--advertise") dir.advertise = v;
    else return badUsage("bad value for " + a + ": \"" + v + "\"");
  }
  if (!dir.url.empty() || !dir.advertise.empty()) {
    if (dir.url.empty() || dir.advertise.empty()) return badUsage("--directory and --advertise go together");
    if (const char* pw = std::getenv("STOMPTOWN_REDIS_PASSWORD")) dir.password = pw;
    std::string why;
    // Has to come before the server is constructed, because the config handed over carries the
    // directory.
    cfg.fleet = stomp::net::Directory::create(dir, why);
    if (!cfg.fleet) return badUsage(why);
  }
  stomp::net::RoomServer server(cfg);
  std::string why;
  if (!server.start(why)) {
    std::fprintf(stderr, "stomptown-server: %s\n", why.c_str());
    return 1;
  }
  // Prints the port the server reports, since the configured one may be 0. The flush matters when
  // stdout is a pipe: the line would otherwise sit in the buffer while a launcher waits for it.
  std::printf("listening on %s:%u\n", cfg.bindAddress.c_str(), static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  using Clock = std::chrono::steady_clock;
  auto lastStats = Clock::now();
  stomp::net::ServerStats was = server.stats();
  while (!stopRequested) {
    server.service(5);
    if (statsEvery > 0) {
      const double dt = std::chrono::duration<double>(Clock::now() - lastStats).count();
      if (dt >= statsEvery) {
        // Rates divide by the measured time, not the requested interval, because the check runs
        // only between service calls and can come late. This snapshot then becomes the baseline of
        // the next line.
        const stomp::net::ServerStats now = server.stats();
        printStats(now, was, dt);
        was = now;
        lastStats = Clock::now();
      }
    }
  }
  // Players hear of it at once rather than after their time-out.
  server.shutdown(1000);
  std::printf("stopped\n");
  return 0;
}
