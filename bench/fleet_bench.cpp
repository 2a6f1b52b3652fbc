// The fleet's lobby and its cost on the relay, on a Redis of the benchmark's own (loopback).
//
// BM_FleetListing: 1,000 rooms registered by three other servers' directories; a client of a
// fourth server asks for the room list. Counters: the answer's round trip (median), a ping's
// round trip on the same connection (median, the floor), the bytes of the answer, the rooms it
// lists (the wire caps a list at 256; the counts cover all) and how long the directory's
// reading of 1,000 rooms from Redis takes (median; on the directory's thread, off the relay),
// when rooms change and when none does.
//
// BM_RelayWithAndWithoutDirectory: one room server alone and one in a fleet (its directory
// on Redis, two more servers' rooms listed), 16 rooms of four at 20 reliable calls and 10
// stream updates a second per client, measured in turns (alone, fleet, fleet, alone, …) in one run;
// medians of the turns (each turn's p50 and p99 latency) and the ratios fleet ÷ alone. The order within a pair of turns alternates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/NetHarness.h"
#include "platform/net/Directory.h"
#include "tests/support/FleetKit.h"

using namespace stomp;
using namespace stomp::net;
using stomp::benchkit::Harness;
using stomp::benchkit::p99;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

std::shared_ptr<Directory> directoryOn(const std::string& url, const std::string& advertise, int refreshMs = 500) {
  DirectoryConfig d;
  d.url = url;
  d.advertise = advertise;
  d.refreshMs = refreshMs;
  d.log = [](const std::string&) {};
  std::string why;
  return Directory::create(d, why);
}

ServerConfig serverConfig() {
  ServerConfig cfg;
  cfg.schema = gameProtocol();
  cfg.log = [](const std::string&) {};
  cfg.maxPeers = 1100;
  cfg.maxPerAddress = 1100;  // every benchmark client comes from 127.0.0.1
  cfg.maxRooms = 2000;
  return cfg;
}

bool waitUntil(const std::function<bool()>& done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Rooms of servers that exist only in the directory: what the fleet's lobby reads.
std::vector<std::shared_ptr<Directory>> fillFleet(const std::string& url, int rooms, int servers) {
  std::vector<std::shared_ptr<Directory>> dirs;
  for (int s = 0; s < servers; ++s) {
    dirs.push_back(directoryOn(url, "127.0.0.1:" + std::to_string(40001 + s)));
    dirs.back()->load(100000, 0);  // busy, so new rooms stay on the server under test
    dirs.back()->started(0);
  }
  for (int i = 0; i < rooms; ++i) {
    RoomInfo info;
    info.name = "CITY  " + std::to_string(i);
    info.players = static_cast<uint8_t>(1 + i % 4);
    info.maxPlayers = 4;
    info.props = {{"MapName", std::string("Hra ") + std::to_string(1 + i % 6)}};
    dirs[static_cast<size_t>(i % servers)]->publish(info);
  }
  return dirs;
}

void BM_FleetListing(benchmark::State& state) {
  const int rooms = static_cast<int>(state.range(0));
  stomp::testing::RedisProcess redis;
  if (!redis.up()) return state.SkipWithError("redis-server did not start");
  auto others = fillFleet(redis.url(), rooms, 3);
  ServerConfig cfg = serverConfig();
  auto dir = directoryOn(redis.url(), "127.0.0.1:0", 100);
  cfg.fleet = dir;
  RoomServer server(cfg);
  std::string why;
  if (!server.start(why)) return state.SkipWithError(why.c_str());
  server.startThread();
  if (!waitUntil([&] { return static_cast<int>(dir->snapshot()->rooms.size()) == rooms; }, 20000))
    return state.SkipWithError("the directory did not list every room");

  Harness h;
  h.connect(server.port(), 1);
  Message hello;
  hello.type = MsgType::Hello, hello.protocol = kProtocolVersion, hello.text = protocol::kGameVersion, hello.text2 = "DINO";
  h.send(h.peers[0], hello, false);
  enet_host_flush(h.host);
  // One request at a time; the answer's size is read from the packet itself.
  auto ask = [&](MsgType type, MsgType answer, size_t* bytes, Message* out) {
    Message q;
    q.type = type;
    q.time1 = 1.0;
    const auto t0 = Clock::now();
    h.send(h.peers[0], q, false);
    enet_host_flush(h.host);
    const auto end = t0 + std::chrono::seconds(5);
    while (Clock::now() < end) {
      ENetEvent ev;
      if (enet_host_service(h.host, &ev, 1) <= 0 || ev.type != ENET_EVENT_TYPE_RECEIVE) continue;
      Message m;
      std::string w;
      const bool ok = decode(ev.packet->data, ev.packet->dataLength, m, w) && m.type == answer;
      if (ok && bytes) *bytes = ev.packet->dataLength;
      enet_packet_destroy(ev.packet);
      if (ok) {
        if (out) *out = std::move(m);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      }
    }
    return -1.0;
  };
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  h.drain(false);
  std::vector<double> listMs, pingMs;
  size_t bytes = 0;
  Message last;
  for (auto _ : state) {
    listMs.push_back(ask(MsgType::ListRooms, MsgType::RoomList, &bytes, &last));
    pingMs.push_back(ask(MsgType::Ping, MsgType::Pong, nullptr, nullptr));
  }
  state.counters["list_answer_ms_median"] = median(listMs);
  state.counters["ping_ms_median"] = median(pingMs);
  state.counters["list_bytes"] = static_cast<double>(bytes);
  state.counters["rooms_listed"] = static_cast<double>(last.rooms.size());
  state.counters["rooms_counted"] = static_cast<double>(last.code);
  // The directory's reading of the fleet, sampled after each of its readings (every 100 ms):
  // while a room changes faster than that (a full reading of every room), then with nothing
  // changing (the list's version in Redis is unchanged, so only the servers are read).
  auto sample = [&](bool churn) {
    std::vector<double> v;
    RoomInfo moving;
    moving.name = "CITY  0";
    moving.maxPlayers = 4;
    for (int i = 0; i < 30; ++i) {
      if (churn) {
        moving.players = static_cast<uint8_t>(1 + i % 4);
        others[0]->publish(moving);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(churn ? 50 : 100));
      if (churn) others[0]->publish(moving), std::this_thread::sleep_for(std::chrono::milliseconds(50));
      v.push_back(dir->lastRefreshMs());
    }
    return median(v);
  };
  state.counters["directory_full_read_ms_median"] = sample(true);
  state.counters["directory_unchanged_read_ms_median"] = sample(false);
  server.stop();
}

// One turn of the relay load on a fresh server, alone or in a fleet.
struct Turn {
  double delivered = 0, reliableP99 = 0, streamP99 = 0, reliableP50 = 0;
  bool ok = false;
};
Turn relayTurn(const std::string& redisUrl, size_t rooms, double seconds) {
  ServerConfig cfg = serverConfig();
  if (!redisUrl.empty()) cfg.fleet = directoryOn(redisUrl, "127.0.0.1:0");
  RoomServer server(cfg);
  std::string why;
  Turn t;
  if (!server.start(why)) return t;
  server.startThread();
  Harness h;
  h.connect(server.port(), rooms * 4);
  if (!h.enterRooms(rooms)) return t;
  h.run(0.5, 20, 10);  // warm-up, not measured
  h.reliable.clear(), h.stream.clear(), h.offered = h.delivered = 0;
  h.run(seconds, 20, 10);
  t.delivered = h.delivered / seconds;
  t.reliableP99 = p99(h.reliable);
  t.streamP99 = p99(h.stream);
  t.reliableP50 = median(h.reliable);
  t.ok = h.delivered > 0;
  server.stop();
  return t;
}

void BM_RelayWithAndWithoutDirectory(benchmark::State& state) {
  const size_t rooms = static_cast<size_t>(state.range(0));
  stomp::testing::RedisProcess redis;
  if (!redis.up()) return state.SkipWithError("redis-server did not start");
  auto others = fillFleet(redis.url(), 200, 2);  // the fleet's lobby is not empty
  constexpr int kTurns = 9;
  for (auto _ : state) {
    std::vector<double> aloneP99, fleetP99, aloneStream, fleetStream, aloneRate, fleetRate, aloneP50, fleetP50;
    for (int i = 0; i < kTurns; ++i) {
      // Which goes first alternates, so neither always inherits the other's leftovers.
      Turn a, f;
      if (i % 2 == 0) {
        a = relayTurn("", rooms, 2.0);
        f = relayTurn(redis.url(), rooms, 2.0);
      } else {
        f = relayTurn(redis.url(), rooms, 2.0);
        a = relayTurn("", rooms, 2.0);
      }
      if (!a.ok || !f.ok) return state.SkipWithError("the rooms did not fill");
      aloneP99.push_back(a.reliableP99), fleetP99.push_back(f.reliableP99);
      aloneStream.push_back(a.streamP99), fleetStream.push_back(f.streamP99);
      aloneRate.push_back(a.delivered), fleetRate.push_back(f.delivered);
      aloneP50.push_back(a.reliableP50), fleetP50.push_back(f.reliableP50);
    }
    state.counters["alone_reliable_p99_ms"] = median(aloneP99);
    state.counters["fleet_reliable_p99_ms"] = median(fleetP99);
    state.counters["alone_stream_p99_ms"] = median(aloneStream);
    state.counters["fleet_stream_p99_ms"] = median(fleetStream);
    state.counters["alone_delivered_per_s"] = median(aloneRate);
    state.counters["fleet_delivered_per_s"] = median(fleetRate);
    state.counters["alone_reliable_p50_ms"] = median(aloneP50);
    state.counters["fleet_reliable_p50_ms"] = median(fleetP50);
    state.counters["reliable_p50_fleet_over_alone"] = median(fleetP50) / std::max(1e-9, median(aloneP50));
    state.counters["reliable_p99_fleet_over_alone"] = median(fleetP99) / std::max(1e-9, median(aloneP99));
    state.counters["stream_p99_fleet_over_alone"] = median(fleetStream) / std::max(1e-9, median(aloneStream));
  }
}

}  // namespace

BENCHMARK(BM_FleetListing)->Arg(1000)->Iterations(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RelayWithAndWithoutDirectory)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
