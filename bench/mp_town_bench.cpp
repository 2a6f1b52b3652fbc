// One headless frame of an online game in the busiest town ("Hra 5") on one client: its own
// networked dinosaur streaming out every frame, and three other players' dinosaurs made from
// their instantiations and eased toward the streams they keep sending; beside it the same
// town's single-player frame, both in one run. Report the online frame as a ratio to the
// single-player one (medians of repetitions).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

#include "../tests/support/NetTestKit.h"
#include "BusiestTown.h"
#include "app/Setup.h"
#include "multiplayer/Protocol.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"

using namespace stomp;
using stomp::testing::RawClient;
using stomp::testing::TestServer;

namespace {

constexpr float kDt = stomp::bench::kTownDt;
constexpr int kViewBits = 20;
const char* kRoom = "CITY  1";

// Another player: joins, makes its dinosaur and streams it walking a circle every 2 ms of wall
// time until told to stop. Frames here take a quarter of a millisecond, so the client reads
// about 0.4 streams a frame from the three, near the 0.5 a 60 fps game gets from three
// players sending their 10 a second.
struct OtherPlayer {
  explicit OtherPlayer(uint16_t port, int n) : client(port), n_(n) {}
  bool enter() { return client.hello("DINO " + std::to_string(900 + n_)) && client.join(kRoom); }
  void start() {
    thread = std::thread([this] {
      net::Message make;
      make.type = net::MsgType::Instantiate;
      make.text = "carno";
      make.view = (client.actor << kViewBits) | 1;
      make.pos = Vec3(5.0f * static_cast<float>(n_), 0, 0);
      client.send(make);
      uint32_t seq = 0;
      while (!stop) {
        const float a = 0.02f * static_cast<float>(seq) + static_cast<float>(n_);
        net::Message m;
        m.type = net::MsgType::Stream;
        m.view = make.view;
        m.seq = ++seq;
        m.values = {Vec3(12.0f * std::cos(a), 0.02f, 12.0f * std::sin(a)), Quat(glm::vec3(0, a, 0)), true, seq % 40 < 10};
        client.send(m, true);
        client.pump(2);
        client.clear();
      }
    });
  }
  ~OtherPlayer() {
    stop = true;
    if (thread.joinable()) thread.join();
  }
  RawClient client;
  std::thread thread;
  std::atomic<bool> stop{false};
  int n_;
};

// The client under test, in the room as its master, in "Hra 5" with its own dinosaur.
struct OnlineTown {
  // The server's limits a second are of wall time, and this game's time runs some twenty
  // times faster here: bots wrecking at game speed would pass them and be cut off.
  TestServer server{gameProtocol(), [](net::ServerConfig& c) {
                      c.maxBufferedPerSecond = 100000;
                      c.maxMessagesPerSecond = 100000;
                    }};
  PrefsStore store;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<GameServices> services;
  std::vector<std::unique_ptr<OtherPlayer>> others;
  std::string error;

  void frame() {
    pollNetSession(*rt);
    rt->frame(kDt);
  }
  bool waitFor(const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  NetSession& net() { return rt->service<NetSession>(); }

  // `players` other players join; a `botFill` above 0 fills the room with bots to that many.
  // `sendRate`: streams out a second of each view this client owns.
  explicit OnlineTown(int players = 3, int botFill = 0, double sendRate = 1000.0) {
    if (!server.started) {
      error = "no room server";
      return;
    }
    store.SetInt("single", 0);
    store.SetInt("selectedDino", 16);
    rt = std::make_unique<Runtime>(&store);
    Options o;
    o.headless = true;
    services = std::make_unique<GameServices>(*rt, o, "/nonexistent", nullptr);
    NetSession& n = net();
    n.setRuntime(rt.get());
    n.setSchema(&gameProtocol());
    n.setServerAddress("127.0.0.1:" + std::to_string(server.port()));
    n.setNick("DINO 1");
    // One stream out per millisecond, about every fourth frame here: more per frame than the
    // one in six of a 60 fps game sending 10 a second.
    n.sendRate = sendRate;
    n.connect(protocol::kGameVersion);
    if (!waitFor([&] { return n.clientState() == ClientState::ConnectedToServer; }, 2000)) {
      error = "not connected";
      return;
    }
    RoomOptions ro;
    ro.customProperties = {{"MapName", std::string("Hra 5")},
                           {"RoundDuration", int32_t{300}},
                           {"GameMode", std::string("DM")},
                           {"BotFill", int32_t{botFill}}};
    n.createRoom(kRoom, ro);
    if (!waitFor([&] { return n.inRoom(); }, 2000)) {
      error = "no room";
      return;
    }
    rt->loadScene(6);  // "Hra 5"
    for (int i = 0; i < players; ++i) {
      others.push_back(std::make_unique<OtherPlayer>(server.port(), i + 2));
      if (!others.back()->enter()) {
        error = "another player could not join";
        return;
      }
      others.back()->start();
    }
    // Past the loading screen and the join; every dinosaur is here.
    const size_t bots = botFill > 0 ? static_cast<size_t>(botFill - 1 - players) : 0;
    if (!waitFor([&] { return n.views().size() >= 2 + static_cast<size_t>(players) + bots && own(); }, 4000))
      error = "the four dinosaurs did not meet: " + std::to_string(n.views().size()) + " views, own " + (own() ? "yes" : "no");
    for (int i = 0; i < 120; ++i) frame();
  }
  GameObject* own() const {
    auto* room = rt ? rt->findComponent<RoomMultiplayerMenu>() : nullptr;
    return room ? room->Player.get() : nullptr;
  }
  ~OnlineTown() {
    others.clear();
    services.reset();
    rt.reset();
  }
};

// A benchmark that could not measure what it names says why and fails the program.
bool measurementFailed = false;
void fail(benchmark::State& state, const std::string& why) {
  measurementFailed = true;
  std::fprintf(stderr, "mp_town_bench: %s\n", why.c_str());
  state.SkipWithError(why.c_str());
}

// The other players' dinosaurs the client holds, and every network object it holds.
size_t remoteDinosaurs(OnlineTown& town) {
  size_t remote = 0;
  for (const auto& [id, v] : town.net().views())
    if (v.object && v.templateName == "carno" && v.owner != town.net().localPlayer().actorNumber) ++remote;
  return remote;
}

void BM_SinglePlayerTownFrame(benchmark::State& state) {
  stomp::bench::BusiestTown town;
  if (!town.ok()) {
    fail(state, "the town did not start a single-player game");
    return;
  }
  for (int i = 0; i < 60; ++i) town.rt->frame(kDt);
  for (auto _ : state) town.rt->frame(kDt);
}
BENCHMARK(BM_SinglePlayerTownFrame)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The single-player frame above has a dinosaur that stands still, while the bots below run,
// wreck and fight. Beside them, this one runs the wide circle of town_bench's rampage through
// the town, attacking every 1.5 s: a baseline that moves, for the bot frame's second ratio.
void BM_SinglePlayerRampageFrame(benchmark::State& state) {
  stomp::bench::BusiestTown town;
  if (!town.ok()) {
    fail(state, "the town did not start a single-player game");
    return;
  }
  town.stick->scriptInput(Vec2(0.35f, 1.0f));
  int frame = 0;
  float ran = 0.0f;
  const auto step = [&] {
    if (frame % 90 == 0) town.dino->attack();
    const Vec3 at = town.dino->transform().position();
    town.rt->frame(kDt);
    ran += glm::length(town.dino->transform().position() - at);
    ++frame;
  };
  for (int i = 0; i < 60; ++i) step();
  ran = 0.0f;
  for (auto _ : state) step();
  // A dinosaur that never left its place timed a standing frame.
  state.counters["ran_m"] = ran;
  if (!(ran > 10.0f)) fail(state, "the dinosaur did not run (" + std::to_string(ran) + " m): no rampage frame");
}
BENCHMARK(BM_SinglePlayerRampageFrame)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_FourPlayerTownFrame(benchmark::State& state) {
  OnlineTown town;
  if (!town.error.empty()) {
    fail(state, town.error);
    return;
  }
  const size_t remote = remoteDinosaurs(town);
  if (remote < 3) {
    fail(state, "only " + std::to_string(remote) + " of the 3 other dinosaurs arrived; no online frame to time");
    return;
  }
  for (auto _ : state) town.frame();
  // Still online with everyone at the end: a room that dropped out (the server's rate limit,
  // a kick) mid-way timed frames with no network objects.
  const size_t views = town.net().views().size(), remoteAfter = remoteDinosaurs(town);
  state.counters["remote_dinosaurs"] = static_cast<double>(remoteAfter);
  state.counters["views"] = static_cast<double>(views);
  if (!town.net().inRoom() || views < 5 || remoteAfter < 3)
    fail(state, "the room fell apart while timed (in room " + std::string(town.net().inRoom() ? "yes" : "no") +
                    ", views=" + std::to_string(views) + ", remote dinosaurs=" + std::to_string(remoteAfter) +
                    "): the figure is not an online frame");
}
BENCHMARK(BM_FourPlayerTownFrame)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The master alone in its room with three bots, which this client runs: their dinosaurs,
// their looking round and steering, and their streams out.
void BM_ThreeBotTownFrame(benchmark::State& state) {
  // Four views of its own streaming: 50 a second each (five times a game's) keeps the client
  // under the server's 500 messages a second with the bots' calls on top.
  OnlineTown town(0, 4, 50.0);
  if (!town.error.empty()) {
    fail(state, town.error);
    return;
  }
  auto bots = [&] {
    size_t n = 0;
    for (const auto& [id, v] : town.net().views())
      if (v.object && v.object->gameObject().compareTag("Bot")) ++n;
    return n;
  };
  if (bots() < 3) {
    fail(state, "only " + std::to_string(bots()) + " of the 3 bots play; no bot frame to time");
    return;
  }
  for (auto _ : state) town.frame();
  state.counters["bots"] = static_cast<double>(bots());
  // Bots that fought may be between a death and their return; none at all is no bot frame.
  if (!town.net().inRoom() || bots() == 0) fail(state, "the bots left while timed: the figure is not a bot frame");
}
BENCHMARK(BM_ThreeBotTownFrame)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

}  // namespace

// Our own main, so a measurement that failed fails the program too.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return measurementFailed ? 1 : 0;
}
