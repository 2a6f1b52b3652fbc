// stomptown-server: the room server of online play, on ENet.
//   stomptown-server [--bind ADDR] [--port P] [--clock-rate R] [--max-rooms N]
//                    [--directory redis://HOST:PORT --advertise HOST:PORT]
// Port 0 takes any free port; the first line printed is "listening on ADDR:PORT". With a
// directory the server is one of a fleet that shares one lobby on Redis; players reach it at
// the advertised address (port 0 there: the bound port).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "multiplayer/Protocol.h"
#include "platform/net/Directory.h"
#include "platform/net/RoomServer.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

int usage(const char* why) {
  if (why) std::fprintf(stderr, "stomptown-server: %s\n", why);
  std::fputs("usage: stomptown-server [--bind ADDR] [--port P] [--clock-rate R] [--max-rooms N]\n"
             "                        [--directory redis://HOST:PORT --advertise HOST:PORT]\n",
             why ? stderr : stdout);
  return why ? 2 : 0;
}

bool number(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && *end == '\0' && end != text && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  stomp::net::ServerConfig cfg;
  cfg.schema = stomp::gameProtocol();
  stomp::net::DirectoryConfig dir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    double x = 0;
    if (a == "--help" || a == "-h") return usage(nullptr);
    if (!v) return usage(("missing value after " + a).c_str());
    if (a == "--bind") cfg.bindAddress = v;
    else if (a == "--port" && number(v, 0, 65535, x)) cfg.port = static_cast<uint16_t>(x);
    else if (a == "--clock-rate" && number(v, 0.001, 1e6, x)) cfg.clockRate = x;
    else if (a == "--max-rooms" && number(v, 1, 100000, x)) cfg.maxRooms = static_cast<int>(x);
    else if (a == "--directory") dir.url = v;
    else if (a == "--advertise") dir.advertise = v;
    else return usage(("bad option " + a + " " + v).c_str());
    ++i;
  }
  if (!dir.url.empty() || !dir.advertise.empty()) {
    if (dir.url.empty() || dir.advertise.empty()) return usage("--directory and --advertise go together");
    if (const char* pw = std::getenv("STOMPTOWN_REDIS_PASSWORD")) dir.password = pw;
    std::string why;
    cfg.fleet = stomp::net::Directory::create(dir, why);
    if (!cfg.fleet) return usage(why.c_str());
  }
  stomp::net::RoomServer server(cfg);
  std::string why;
  if (!server.start(why)) {
    std::fprintf(stderr, "stomptown-server: %s\n", why.c_str());
    return 1;
  }
  std::printf("listening on %s:%u\n", cfg.bindAddress.c_str(), static_cast<unsigned>(server.port()));
  std::fflush(stdout);
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) server.service(5);
  std::printf("stopped\n");
  return 0;
}
