#pragma once
// In-process room servers and raw clients that speak the codec, for tests of the server's
// rules and of the session. Loopback only, port 0, every wait bounded.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/RoomServer.h"
#include "platform/net/Wire.h"

namespace stomp::testing {

// A remote call as a client sends it.
inline net::Message rpc(int view, const std::string& method, net::Target t, std::vector<net::NetValue> args = {}) {
  net::Message m;
  m.type = net::MsgType::Rpc;
  m.view = view;
  m.text = method;
  m.byte = static_cast<uint8_t>(t);
  m.values = std::move(args);
  return m;
}

// An instantiation of `templ` as view `view`.
inline net::Message instantiate(const std::string& templ, int view) {
  net::Message m;
  m.type = net::MsgType::Instantiate;
  m.text = templ;
  m.view = view;
  return m;
}

// A RoomServer on a thread of its own whose log lines a test can read.
class TestServer {
 public:
  using LogBox = std::pair<std::mutex, std::vector<std::string>>;
  explicit TestServer(net::Schema schema, std::function<void(net::ServerConfig&)> tune = {})
      : log_(std::make_shared<LogBox>()), server(configure(std::move(schema), tune, log_)) {
    std::string why;
    // If the start fails, no thread is launched and the reason is dropped; started is what a test
    // can check.
    started = server.start(why);
    if (started) server.startThread();
  }
  ~TestServer() { server.stop(); }
  uint16_t port() const { return server.port(); }
  std::vector<std::string> lines() const {
    // Returns a copy made under the lock, so callers can loop over it while the server keeps
    // logging.
    std::lock_guard l(log_->first);
    return log_->second;
  }
  // A line that has every one of the parts.
  bool saw(const std::string& part, const std::string& also = "") const {
    // Both parts must be on the same line. An empty also is found in any string, so the default
    // adds no condition.
    for (const std::string& s : lines())
      if (s.find(part) != std::string::npos && s.find(also) != std::string::npos) return true;
    return false;
  }
  // Waits up to ms for a line containing part.
  bool waitLine(const std::string& part, int ms = 2000, const std::string& also = "") const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (saw(part, also)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A last look catches a line logged during the final sleep; with ms at 0 it is the only look.
    return saw(part, also);
  }
  int count(const std::string& part) const {
    int n = 0;
    // Counts lines, not occurrences: a line containing part twice adds one.
    for (const std::string& s : lines()) n += s.find(part) != std::string::npos;
    return n;
  }

 private:
  static net::ServerConfig configure(net::Schema s, const std::function<void(net::ServerConfig&)>& tune,
                                     std::shared_ptr<LogBox> log) {
    net::ServerConfig c;
    c.schema = std::move(s);
    // The callback holds its own reference to the box, which therefore lives as long as any copy
    // of the callback.
    c.log = [log](const std::string& line) {
      std::lock_guard l(log->first);
      log->second.push_back(line);
    };
    // Runs last, so tune can override the schema or the log; replacing the log leaves lines() and
    // the waits with nothing to read.
    if (tune) tune(c);
    return c;
  }
  // Must stay declared before server: members are built in declaration order, and configure()
  // needs the box while server is being initialised.
  std::shared_ptr<LogBox> log_;

 public:
  net::RoomServer server;
  bool started = false;
};

// A client that speaks raw messages.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    net::ensureEnet();
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a{};
    enet_address_set_host_ip(&a, "127.0.0.1");
    a.port = port;
    ENetPeer* p = enet_host_connect(host_, &a, 2, 0);
    enet_peer_timeout(p, 32, 5000, 10000);
    ENetEvent ev;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end)
      if (enet_host_service(host_, &ev, 5) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) {
        peer_ = p;
        enet_host_flush(host_);  // the acknowledgement that makes the server see us
        break;
      }
  }
  ~RawClient() {
    if (peer_ && !disconnected) enet_peer_reset(peer_);
    enet_host_destroy(host_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  bool connected() const { return peer_ != nullptr && !disconnected; }
  void send(const net::Message& m, bool stream = false) { sendBytes(net::encode(m), stream); }
  void sendBytes(const std::vector<uint8_t>& bytes, bool stream = false) {
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       stream ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer_, stream ? 1 : 0, p) != 0) enet_packet_destroy(p);
    enet_host_flush(host_);
  }
  // Services the host until a message of that type arrives or ms pass. Everything that
  // arrived stays in inbox.
  bool waitFor(net::MsgType t, net::Message* out = nullptr, int ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    size_t seen = 0;
    do {
      for (; seen < inbox.size(); ++seen)
        if (inbox[seen].type == t) {
          if (out) *out = inbox[seen];
          return true;
        }
      service(2);
    } while (std::chrono::steady_clock::now() < end);
    for (; seen < inbox.size(); ++seen)
      if (inbox[seen].type == t) {
        if (out) *out = inbox[seen];
        return true;
      }
    return false;
  }
  // Services the host for ms and returns what arrived in that time.
  std::vector<net::Message> pump(int ms) {
    const size_t from = inbox.size();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) service(2);
    return {inbox.begin() + static_cast<std::ptrdiff_t>(from), inbox.end()};
  }
  void clear() { inbox.clear(); }
  // The lobby's list as the inbox builds it: the last whole list with the changes after it
  // (code and actor its counts). A change that does not fit fails the test.
  net::Message lobbyList() const {
    net::Message list;
    list.type = net::MsgType::RoomList;
    for (const net::Message& m : inbox) {
      if (m.type == net::MsgType::RoomList) list = m;
      if (m.type != net::MsgType::RoomListDelta) continue;
      EXPECT_TRUE(net::applyRoomListDelta(list.rooms, m)) << "a change that does not fit the list held";
      list.actor = m.actor, list.code = m.code;
    }
    return list;
  }
  bool hello(const std::string& nick, const std::string& version = "0.9") {
    net::Message m;
    m.type = net::MsgType::Hello;
    m.protocol = net::kProtocolVersion;
    m.text = version;
    m.text2 = nick;
    send(m);
    return waitFor(net::MsgType::Welcome);
  }
  bool create(const std::string& room, int maxPlayers = 4, net::Props props = {}, int ttlMs = 0) {
    net::Message m;
    m.type = net::MsgType::CreateRoom;
    m.text = room;
    m.byte = static_cast<uint8_t>(maxPlayers);
    m.code = ttlMs;
    m.props = std::move(props);
    send(m);
    return joined();
  }
  bool join(const std::string& room) {
    net::Message m;
    m.type = net::MsgType::JoinRoom;
    m.text = room;
    send(m);
    return joined();
  }
  // The marker that proves order: a call to all on a scene view, echoed to everyone.
  void marker(int view = 7) {
    net::Message m;
    m.type = net::MsgType::Rpc;
    m.view = view;
    m.text = "Shake";
    m.byte = static_cast<uint8_t>(net::Target::AllBuffered);
    send(m);
  }
  void disconnectNow(uint32_t data) {
    enet_peer_disconnect_now(peer_, data);
    disconnected = true;
  }
  int actor = 0;
  std::vector<net::Message> inbox;
  bool disconnected = false;
  uint32_t disconnectData = 0;  // what the server's disconnect carried

 private:
  bool joined() {
    net::Message j;
    const size_t from = inbox.size();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool got = false;
    while (!got && std::chrono::steady_clock::now() < end) {
      service(2);
      for (size_t i = from; i < inbox.size() && !got; ++i) {
        if (inbox[i].type == net::MsgType::Error) return false;
        if (inbox[i].type == net::MsgType::Joined) j = inbox[i], got = true;
      }
    }
    if (!got) return false;
    actor = j.actor;
    return waitFor(net::MsgType::ReplayDone);
  }
  void service(int ms) {
    ENetEvent ev;
    if (disconnected) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    int r = enet_host_service(host_, &ev, static_cast<enet_uint32>(ms));
    while (r > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        net::Message m;
        std::string why;
        if (net::decode(ev.packet->data, ev.packet->dataLength, m, why)) inbox.push_back(std::move(m));
        enet_packet_destroy(ev.packet);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        disconnected = true;
        disconnectData = ev.data;
        return;
      }
      r = enet_host_check_events(host_, &ev);
    }
  }
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

}  // namespace stomp::testing
