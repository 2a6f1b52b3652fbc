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
#include "tests/support/UdpProxy.h"

using namespace stomp;
using namespace stomp::net;
using Clock = std::chrono::steady_clock;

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

long rssKb() {
  std::ifstream f("/proc/self/status");
  std::string k;
  while (f >> k) {
    if (k == "VmRSS:") {
      long v = 0;
      f >> v;
      return v;
    }
  }
  return 0;
}

// Send times travel as microseconds since the start, modulo 2^24, in a float (exact there).
constexpr uint32_t kWrap = 1u << 24;

struct Harness {
  ENetHost* host = nullptr;
  std::vector<ENetPeer*> peers;
  Clock::time_point t0 = Clock::now();
  std::vector<double> reliable, stream;
  uint64_t offered = 0, delivered = 0;

  uint32_t nowUs() const {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count()) % kWrap;
  }
  void connect(uint16_t port, size_t n) {
    ensureEnet();
    host = enet_host_create(nullptr, n, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    for (size_t i = 0; i < n; ++i) peers.push_back(enet_host_connect(host, &a, 2, 0));
    size_t up = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (up < n && Clock::now() < end) {
      ENetEvent ev;
      if (enet_host_service(host, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) ++up;
    }
  }
  ~Harness() {
    if (host) {
      for (ENetPeer* p : peers) enet_peer_reset(p);
      enet_host_destroy(host);
    }
  }
  void send(ENetPeer* p, const Message& m, bool streamed) {
    const std::vector<uint8_t> b = encode(m);
    enet_peer_send(p, streamed ? 1 : 0,
                   enet_packet_create(b.data(), b.size(), streamed ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE));
  }
  // Drains what arrived; `record` says whether the measuring window is open.
  void drain(bool record, std::vector<Message>* keep = nullptr) {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
      if (ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
      Message m;
      std::string why;
      if (decode(ev.packet->data, ev.packet->dataLength, m, why)) {
        const bool call = m.type == MsgType::RpcIn || m.type == MsgType::Rpc;
        const bool str = m.type == MsgType::StreamIn || m.type == MsgType::Stream;
        if (record && (call || str)) {
          const size_t at = call ? 1 : 0;
          if (m.values.size() > at && std::holds_alternative<float>(m.values[at])) {
            const uint32_t sent = static_cast<uint32_t>(std::get<float>(m.values[at]));
            const double ms = ((nowUs() + kWrap - sent) % kWrap) / 1000.0;
            (call ? reliable : stream).push_back(ms);
            ++delivered;
          }
        }
        if (keep) keep->push_back(std::move(m));
      }
      enet_packet_destroy(ev.packet);
    }
  }
  // The room server's way in: hello, create or join, one dinosaur each.
  bool enterRooms(size_t rooms) {
    for (size_t i = 0; i < peers.size(); ++i) {
      Message h;
      h.type = MsgType::Hello, h.protocol = kProtocolVersion, h.text = protocol::kGameVersion, h.text2 = "DINO";
      send(peers[i], h, false);
    }
    enet_host_flush(host);
    std::vector<Message> got;
    auto waitFor = [&](MsgType t, size_t n) {
      const auto end = Clock::now() + std::chrono::seconds(20);
      auto count = [&] { return static_cast<size_t>(std::count_if(got.begin(), got.end(), [&](const Message& m) { return m.type == t; })); };
      while (count() < n && Clock::now() < end) drain(false, &got), std::this_thread::sleep_for(std::chrono::microseconds(200));
      return count() >= n;
    };
    if (!waitFor(MsgType::Welcome, peers.size())) return false;
    for (size_t r = 0; r < rooms; ++r) {
      Message c;
      c.type = MsgType::CreateRoom, c.text = "ROOM " + std::to_string(r), c.byte = 4;
      send(peers[r * 4], c, false);
    }
    enet_host_flush(host);
    if (!waitFor(MsgType::Joined, rooms)) return false;
    // One join at a time, so actor numbers follow the peers' order even when the network
    // reorders datagrams: each client's view id is in its actor's range.
    size_t joined = rooms;
    for (size_t i = 0; i < peers.size(); ++i) {
      if (i % 4 == 0) continue;
      Message j;
      j.type = MsgType::JoinRoom, j.text = "ROOM " + std::to_string(i / 4);
      send(peers[i], j, false);
      enet_host_flush(host);
      if (!waitFor(MsgType::Joined, ++joined)) return false;
    }
    for (size_t i = 0; i < peers.size(); ++i) {
      Message in;
      in.type = MsgType::Instantiate, in.text = "carno", in.view = ((static_cast<int>(i % 4) + 1) << 20) | 1;
      send(peers[i], in, false);
    }
    enet_host_flush(host);
    return waitFor(MsgType::Instantiated, peers.size() * 3);
  }
  // Offers `callsPerSecond` reliable calls and `streamsPerSecond` stream updates per client
  // for `seconds`, then lets the tail arrive.
  void run(double seconds, double callsPerSecond, double streamsPerSecond, int tailMs = 300) {
    const size_t n = peers.size();
    const double tick = 0.005;
    double callDebt = 0, streamDebt = 0;
    uint32_t seq = 0;
    const auto start = Clock::now();
    auto next = start;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      callDebt += callsPerSecond * tick;
      streamDebt += streamsPerSecond * tick;
      for (; callDebt >= 1.0; callDebt -= 1.0)
        for (size_t i = 0; i < n; ++i) {
          Message m;
          m.type = MsgType::Rpc, m.view = ((static_cast<int>(i % 4) + 1) << 20) | 1, m.text = "SyncWeaponsRPC";
          m.byte = static_cast<uint8_t>(Target::Others);
          m.values = {std::string("syncMachineGun"), static_cast<float>(nowUs())};
          send(peers[i], m, false);
          offered += 3;
        }
      for (; streamDebt >= 1.0; streamDebt -= 1.0)
        for (size_t i = 0; i < n; ++i) {
          Message m;
          m.type = MsgType::Stream, m.view = ((static_cast<int>(i % 4) + 1) << 20) | 1, m.seq = ++seq;
          m.values = {static_cast<float>(nowUs()), Vec3(1, 2, 3), Quat(1, 0, 0, 0)};
          send(peers[i], m, true);
          offered += 3;
        }
      enet_host_flush(host);
      next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tick));
      while (Clock::now() < next) drain(true), std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const auto tail = Clock::now() + std::chrono::milliseconds(tailMs);
    while (Clock::now() < tail) drain(true), std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
};

double p99(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
}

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
