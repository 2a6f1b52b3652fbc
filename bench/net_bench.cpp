// The room server against a raw ENet relay (receive, relay to the room's others, no checks),
// in one harness and one run: 4-player rooms, each client a 10 Hz stream plus 20 reliable
// calls a second, for 1 / 16 / 64 / 256 rooms. Counters: deliveries a second, offered and
// delivered, reliable and stream p99 in ms, and the server's resident memory per idle player.
// Every socket is on loopback.
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Protocol.h"
#include "platform/net/RoomServer.h"
#include "bench/NetHarness.h"
#include "tests/support/UdpProxy.h"

using namespace stomp;
using namespace stomp::net;
using Clock = std::chrono::steady_clock;
using stomp::benchkit::Harness;
using stomp::benchkit::p99;
using stomp::benchkit::rssKb;

namespace {

// The baseline: one host, peers grouped by connection order into rooms of four.
class RawRelay {
 public:
  RawRelay() {
    ensureEnet();
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = 0;
    host_ = enet_host_create(&a, 1100, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host_->socket, &bound);
    port = bound.port;
    thread_ = std::thread([this] {
      while (!stop_) service();
    });
  }
  ~RawRelay() {
    stop_ = true;
    thread_.join();
    enet_host_destroy(host_);
  }
  uint16_t port = 0;

 private:
  void service() {
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, 2);
    while (r > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(joined_++));
        // The same transport settings as the room server: streams are never thinned.
        enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        const size_t room = (joined_ - 1) / 4;
        if (rooms_.size() <= room) rooms_.resize(room + 1);
        rooms_[room].push_back(ev.peer);
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        const size_t room = reinterpret_cast<uintptr_t>(ev.peer->data) / 4;
        for (ENetPeer* p : rooms_[room])
          if (p != ev.peer) enet_peer_send(p, ev.channelID, ev.packet);
        if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
      }
      r = enet_host_check_events(host_, &ev);
    }
    enet_host_flush(host_);
  }
  ENetHost* host_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  size_t joined_ = 0;
  std::vector<std::vector<ENetPeer*>> rooms_;
};

void report(benchmark::State& state, Harness& h, double seconds) {
  state.counters["delivered_per_s"] = h.delivered / seconds;
  state.counters["delivered_of_offered"] = h.offered ? static_cast<double>(h.delivered) / h.offered : 0;
  state.counters["reliable_p99_ms"] = p99(h.reliable);
  state.counters["stream_p99_ms"] = p99(h.stream);
}

constexpr double kSeconds = 2.0;

// The room server as every benchmark here runs it: the game's vocabulary, no log, room for
// 256 rooms of four.
ServerConfig benchConfig() {
  ServerConfig cfg;
  cfg.schema = gameProtocol();
  cfg.log = [](const std::string&) {};
  cfg.maxPeers = 1100;
  cfg.maxPerAddress = 1100;  // every benchmark client comes from 127.0.0.1
  cfg.maxRooms = 300;
  return cfg;
}

// One of the two relays under test, on a thread of its own; `error` says why a room server
// did not start.
struct Relay {
  std::unique_ptr<RawRelay> raw;
  std::unique_ptr<RoomServer> server;
  uint16_t port = 0;
  std::string error;
  explicit Relay(bool roomServer, const ServerConfig& cfg = benchConfig()) {
    if (!roomServer) {
      raw = std::make_unique<RawRelay>();
      port = raw->port;
      return;
    }
    server = std::make_unique<RoomServer>(cfg);
    if (!server->start(error)) return;
    server->startThread();
    port = server->port();
  }
  bool ok() const { return port != 0; }
};

void BM_RawRelay(benchmark::State& state) {
  const size_t rooms = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    RawRelay relay;
    Harness h;
    h.connect(relay.port, rooms * 4);
    h.run(kSeconds, 20, 10);
    report(state, h, kSeconds);
  }
}

void BM_RoomServer(benchmark::State& state) {
  const size_t rooms = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    Relay relay(true);
    if (!relay.ok()) {
      state.SkipWithError(relay.error.c_str());
      return;
    }
    Harness h;
    h.connect(relay.port, rooms * 4);
    if (!h.enterRooms(rooms)) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    h.run(kSeconds, 20, 10);
    report(state, h, kSeconds);
    state.counters["refused"] = static_cast<double>(relay.server->stats().refused);
  }
}

// The rate ramp: 64 rooms, the per-client load doubled step by step (1 s a step) while
// everything offered arrives with reliable p99 <= 20 ms; the counter is the last such load,
// in deliveries a second.
template <bool kRoomServer>
void rampOn(benchmark::State& state) {
  const size_t rooms = 64;
  for (auto _ : state) {
    ServerConfig cfg = benchConfig();
    cfg.maxMessagesPerSecond = 1 << 20;  // the flood limit would end the ramp, not the load
    Relay relay(kRoomServer, cfg);
    if (!relay.ok()) {
      state.SkipWithError(relay.error.c_str());
      return;
    }
    Harness h;
    h.connect(relay.port, rooms * 4);
    if (kRoomServer && !h.enterRooms(rooms)) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    h.run(1.0, 20, 10);  // warm-up, for both alike: the first second after joining is not measured
    double limit = 0;
    for (double scale = 1; scale <= 64; scale *= 2) {
      h.reliable.clear(), h.stream.clear(), h.offered = h.delivered = 0;
      h.run(1.0, 20 * scale, 10 * scale);
      const bool ok = h.delivered >= h.offered && p99(h.reliable) <= 20.0;
      if (!ok) break;
      limit = h.delivered / 1.0;
    }
    state.counters["limit_delivered_per_s"] = limit;
  }
}
void BM_RampRawRelay(benchmark::State& s) { rampOn<false>(s); }
void BM_RampRoomServer(benchmark::State& s) { rampOn<true>(s); }

// Heap the server holds per idle player in a room, read from the allocator (resident size
// would hide it in pages earlier runs left behind). The client host's peers are made before
// the first reading; the harness frees what it decoded before the second.
void BM_RoomServerIdleMemory(benchmark::State& state) {
  const size_t rooms = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    Relay relay(true);
    if (!relay.ok()) {
      state.SkipWithError(relay.error.c_str());
      return;
    }
    Harness h;
    h.host = enet_host_create(nullptr, rooms * 4, 2, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const size_t before = mallinfo2().uordblks;
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = relay.port;
    for (size_t i = 0; i < rooms * 4; ++i) h.peers.push_back(enet_host_connect(h.host, &a, 2, 0));
    size_t up = 0;
    while (up < rooms * 4) {
      ENetEvent ev;
      if (enet_host_service(h.host, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) ++up;
    }
    if (!h.enterRooms(rooms)) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the lobby push settles
    const size_t after = mallinfo2().uordblks;
    const double kb = (static_cast<double>(after) - static_cast<double>(before)) / 1024.0;
    state.counters["heap_kb_per_player"] = kb / (rooms * 4.0);
    state.counters["heap_kb_per_room"] = kb / rooms;
    state.counters["rss_kb"] = static_cast<double>(rssKb());
  }
}

}  // namespace

BENCHMARK(BM_RawRelay)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoomServer)->Arg(1)->Arg(16)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RampRawRelay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RampRoomServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoomServerIdleMemory)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// The server's own cost per relayed call: decode, checks, stamping and encoding, with no
// sockets (peers of no connection).
void BM_RoomServerDispatchPerCall(benchmark::State& state) {
  ServerConfig cfg;
  cfg.schema = gameProtocol();
  cfg.log = [](const std::string&) {};
  cfg.maxMessagesPerSecond = 1 << 30;
  RoomServer server(cfg);
  auto feed = [&](int peer, const Message& m) {
    const std::vector<uint8_t> b = encode(m);
    server.inject(peer, b.data(), b.size());
  };
  for (int i = 0; i < 4; ++i) {
    Message h;
    h.type = MsgType::Hello, h.protocol = kProtocolVersion, h.text = protocol::kGameVersion, h.text2 = "DINO";
    feed(i, h);
    Message r;
    r.type = i == 0 ? MsgType::CreateRoom : MsgType::JoinRoom, r.text = "R", r.byte = 4;
    feed(i, r);
  }
  Message in;
  in.type = MsgType::Instantiate, in.text = "carno", in.view = (1 << 20) | 1;
  feed(0, in);
  Message m;
  m.type = MsgType::Rpc, m.view = (1 << 20) | 1, m.text = "SyncWeaponsRPC", m.byte = static_cast<uint8_t>(Target::Others);
  m.values = {std::string("syncMachineGun"), 1.0f};
  const std::vector<uint8_t> bytes = encode(m);
  for (auto _ : state) server.inject(0, bytes.data(), bytes.size());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RoomServerDispatchPerCall);

namespace {

// Both relays behind the loopback proxy, under the loss and delay of the session matrix:
// 4 rooms of 4, the same mixed load, reliable p99 of what arrived and the share delivered.
const stomp::testing::UdpProxy::Conditions kLossConditions[] = {
    {0.0, 0.0, 0.0}, {0.02, 0.0, 0.0}, {0.10, 0.0, 0.0}, {0.0, 50.0, 20.0}, {0.02, 50.0, 20.0}, {0.10, 50.0, 20.0}};

template <bool kRoomServer>
void lossOn(benchmark::State& state) {
  const size_t rooms = 4;
  const auto& cond = kLossConditions[state.range(0)];
  for (auto _ : state) {
    Relay relay(kRoomServer);
    if (!relay.ok()) {
      state.SkipWithError(relay.error.c_str());
      return;
    }
    stomp::testing::UdpProxy proxy(relay.port, cond, 11);
    Harness h;
    h.connect(proxy.port(), rooms * 4);
    if (kRoomServer && !h.enterRooms(rooms)) {
      state.SkipWithError("the rooms did not fill");
      return;
    }
    h.run(3.0, 20, 10, 3000);
    report(state, h, 3.0);
  }
}
void BM_LossRawRelay(benchmark::State& s) { lossOn<false>(s); }
void BM_LossRoomServer(benchmark::State& s) { lossOn<true>(s); }

}  // namespace

BENCHMARK(BM_LossRawRelay)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LossRoomServer)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
