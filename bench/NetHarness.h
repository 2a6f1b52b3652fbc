#pragma once
// The load harness of the network benchmarks: N ENet clients on loopback that enter rooms of
// four on a room server, each offering reliable calls and stream updates at set rates, and
// the latencies of what arrives (send times travel inside the messages).
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Protocol.h"
#include "platform/net/RoomServer.h"
#include "platform/net/Wire.h"

namespace stomp::benchkit {

using namespace stomp::net;
using Clock = std::chrono::steady_clock;

// Resident memory of this process in kB, from Linux's proc file; 0 when the file or the entry
// cannot be read.
inline long rssKb() {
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
  // Latencies in milliseconds, one entry per recorded arrival.
  std::vector<double> reliable, stream;
  // offered counts expected arrivals, not sends, so it compares directly with delivered.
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
          // A call's send time is its float argument, a stream's the x of its position.
          float stamp = -1;
          if (call && m.values.size() > 1 && std::holds_alternative<float>(m.values[1])) stamp = std::get<float>(m.values[1]);
          if (str && !m.values.empty() && std::holds_alternative<Vec3>(m.values[0])) stamp = std::get<Vec3>(m.values[0]).x;
          if (stamp >= 0) {
            const uint32_t sent = static_cast<uint32_t>(stamp);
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
          // The dinosaurs' stream (position, rotation, moving, attacking): the server checks
          // every update against the game's field orders.
          m.values = {Vec3(static_cast<float>(nowUs()), 2, 3), Quat(1, 0, 0, 0), true, false};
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

// Takes a copy because it sorts. The rank is rounded up: for 10 samples ceil(9.9) is 10, so index
// 9, the largest, is returned. An empty list gives 0.
inline double p99(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(v.size() * 0.99)) - 1)];
}

}  // namespace stomp::benchkit
