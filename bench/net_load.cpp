// net_load: a load client of many threads for the room server, beside a raw ENet relay in the
// same harness and the same run.
//
//   net_load [--rooms M] [--threads T] [--seconds S] [--turns N] [--kind both|server|raw]
//            [--lobby-only] [--lobby-players L] [--form-rate R] [--server HOST:PORT --pids PID[,PID…]]
//            [--server-bin PATH] [--protocol N]
//
// --lobby-players L: L more clients say hello and stay in the lobby all along (their bytes
// received are counted); --form-rate R: the rooms' creates come R a second, not all at once;
// --protocol N: the hello's protocol number, to measure an older server.
//
// Each turn starts a server process of its own (stomptown-server, or a raw relay forked from
// this program); with --server the room server's turns use that one instead (a fleet's entry:
// --pids are its processes, for the CPU and memory figures), the raw relay's turns still fork
// their own. M rooms of four go through the lobby: hello, one create and three
// joins a room (redirects followed, a join of a room the entry does not list yet retried), one
// dinosaur each. Then every client offers 20 reliable calls and 10 stream updates a second,
// each client at its own phase so sends spread in time, for a second of warm-up and S measured
// seconds. A raw relay has no lobby: it groups connections by arrival into rooms of four.
//
// Printed per turn: clients, offered and delivered a second, the share delivered, p50 and p99
// of reliable calls and of streams, how long the lobby took to form every room, the server's
// CPU (cores) over the measured seconds and its resident memory per player. Turns alternate
// raw / server / server / raw …; the summary gives medians and the ratio server ÷ raw.
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/OwnedProcess.h"
#include "multiplayer/Protocol.h"
#include "platform/net/RoomServer.h"
#include "platform/net/Wire.h"

using namespace stomp;
using namespace stomp::net;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
  int rooms = 64;
  int threads = 4;
  double seconds = 5;
  int turns = 1;
  std::string kind = "both";
  bool lobbyOnly = false;
  std::string server;  // HOST:PORT of a server run elsewhere
  std::vector<int> pids;
  std::string serverBin;
  int lobbyPlayers = 0;  // more clients that stay in the lobby all along
  double formRate = 0;   // rooms created a second; 0: all at once
  int protocol = kProtocolVersion;
};

// [SECTION] the servers under test, each a process of its own

// The baseline: receive, relay to the others of the room (rooms of four by arrival), no checks.
[[noreturn]] void rawRelayMain(size_t peers, int portPipe) {
  enet_initialize();
  ENetAddress a{};
  enet_address_set_host_ip(&a, "127.0.0.1");
  ENetHost* host = enet_host_create(&a, peers + 32, 2, 0, 0);
  // The room server's socket buffers, so the two differ only in what they do with a message.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 8 << 20);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 8 << 20);
  ENetAddress bound{};
  enet_socket_get_address(host->socket, &bound);
  const uint16_t port = bound.port;
  if (write(portPipe, &port, sizeof port) != sizeof port) _exit(1);
  close(portPipe);
  std::vector<std::vector<ENetPeer*>> rooms;
  size_t joined = 0;
  for (;;) {
    ENetEvent ev;
    int r = enet_host_service(host, &ev, 2);
    while (r > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(joined));
        // As the room server: streams are never thinned.
        enet_peer_throttle_configure(ev.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        if (rooms.size() <= joined / 4) rooms.resize(joined / 4 + 1);
        rooms[joined / 4].push_back(ev.peer);
        ++joined;
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        for (ENetPeer* p : rooms[reinterpret_cast<uintptr_t>(ev.peer->data) / 4])
          if (p != ev.peer) enet_peer_send(p, ev.channelID, ev.packet);
        if (ev.packet->referenceCount == 0) enet_packet_destroy(ev.packet);
      }
      r = enet_host_check_events(host, &ev);
    }
    enet_host_flush(host);
  }
}

struct ServerProcess {
  pid_t pid = -1;
  uint16_t port = 0;
  std::string error;
  ~ServerProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Forked before any thread of this program runs.
void startRaw(ServerProcess& s, size_t peers) {
  int fd[2];
  if (pipe(fd) != 0) return void(s.error = "no pipe");
  s.pid = fork();
  if (s.pid == 0) {
    close(fd[0]);
    rawRelayMain(peers, fd[1]);
  }
  close(fd[1]);
  if (read(fd[0], &s.port, sizeof s.port) != sizeof s.port) s.error = "the raw relay did not start";
  close(fd[0]);
}

void startRoomServer(ServerProcess& s, const std::string& bin, int rooms, int lobbyPlayers) {
  int fd[2];
  if (pipe(fd) != 0) return void(s.error = "no pipe");
  const std::string peers = std::to_string(std::min(4000, rooms * 4 + lobbyPlayers + 16));
  const std::string maxRooms = std::to_string(rooms + 16);
  s.pid = fork();
  if (s.pid == 0) {
    dup2(fd[1], 1);
    close(fd[0]);
    close(fd[1]);
    execl(bin.c_str(), bin.c_str(), "--port", "0", "--max-peers", peers.c_str(), "--max-per-address", peers.c_str(),
          "--max-rooms", maxRooms.c_str(), "--lobby-idle", "600", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fd[1]);
  std::string line;
  char c = 0;
  while (read(fd[0], &c, 1) == 1 && c != '\n') line += c;
  // Its later lines (one a room) must not fill the pipe and stop it: read them away.
  std::thread([f = fd[0]] {
    char buf[4096];
    while (read(f, buf, sizeof buf) > 0) {
    }
    close(f);
  }).detach();
  const auto colon = line.rfind(':');
  if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
    s.error = "stomptown-server said \"" + line + "\"";
    return;
  }
  s.port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}

// CPU seconds and resident kB of a process, from /proc.
double cpuSeconds(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) stime = std::atof(field.c_str());
  }
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// [SECTION] the clients

// Send times travel in the messages as 10-µs ticks since the turn's start, exact in a float
// up to 2^24 ticks (167 s).
struct TimeBase {
  Clock::time_point t0 = Clock::now();
  float now() const {
    return static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count() / 10);
  }
  double ms(float ticks) const { return ticks / 100.0; }
};

enum class Step { Connecting, Hello, Lobby, Asked, InRoom, Playing };

struct Client {
  ENetPeer* peer = nullptr;
  int room = 0, slot = 0;  // slot 0 creates the room, 1 … 3 join it, -1 stays in the lobby
  Step step = Step::Connecting;
  int actor = 0;
  int othersSeen = 0;  // the other three dinosaurs' instantiations
  RedirectOp redirectOp = kRedirectJoin;
  bool redirected = false;
  double retryAt = 0;
  double nextCall = 0, nextStream = 0;
  uint32_t seq = 0;
};

struct Results {
  std::vector<double> reliable, stream;
  uint64_t offered = 0, delivered = 0, refused = 0, failures = 0;
  double formedAt = 0;  // seconds from the lobby's start to this thread's last full room
  bool ok = true;
  std::string why;
};

void send(ENetPeer* p, const Message& m, bool stream = false) {
  const std::vector<uint8_t> b = encode(m);
  enet_peer_send(p, stream ? kStreamChannel : kReliableChannel,
                 enet_packet_create(b.data(), b.size(), stream ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE));
}

ENetAddress addressOf(const std::string& hostPort) {
  ENetAddress a{};
  const auto colon = hostPort.rfind(':');
  enet_address_set_host_ip(&a, hostPort.substr(0, colon).c_str());
  a.port = static_cast<uint16_t>(std::atoi(hostPort.c_str() + colon + 1));
  return a;
}

class LoadThread {
 public:
  LoadThread(const Options& o, bool raw, std::string server, std::vector<int> rooms, int watchers, const TimeBase& tb)
      : o_(o), raw_(raw), server_(std::move(server)), tb_(tb) {
    for (int r : rooms)
      for (int s = 0; s < 4; ++s) clients_.push_back(Client{nullptr, r, s});
    playing_ = clients_.size();
    for (int i = 0; i < watchers; ++i) clients_.push_back(Client{nullptr, -1 - i, -1});
    host_ = enet_host_create(nullptr, clients_.size() * 2 + 8, 2, 0, 0);
    // A thousand connections on one socket: room for bursts (the kernel caps it at rmem_max).
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
  }
  // Goodbyes, so a server run elsewhere closes the rooms at once.
  ~LoadThread() {
    if (!host_) return;
    for (Client& c : clients_)
      if (c.peer && c.peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(c.peer, kGoodbye);
    enet_host_flush(host_);
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    ENetEvent ev;
    while (Clock::now() < end && enet_host_service(host_, &ev, 5) >= 0)
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    enet_host_destroy(host_);
  }
  Results res;
  uint64_t lobbyBytes = 0;  // what the lobby's stayers received, together
  size_t watchers() const { return clients_.size() - playing_; }

  // Connects every client; true when all are up within the time.
  bool connectAll(double seconds) {
    const ENetAddress a = addressOf(server_);
    for (size_t i = 0; i < clients_.size(); ++i) connect(i, a);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && up_ < clients_.size()) pump(1, false);
    return up_ == clients_.size() || fail("only " + std::to_string(up_) + " of " + std::to_string(clients_.size()) + " connected");
  }
  // True when every client's hello is welcomed.
  bool helloAll(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && inLobby_ < clients_.size()) pump(1, false);
    return inLobby_ == clients_.size() || fail(std::to_string(inLobby_) + " welcomed of " + std::to_string(clients_.size()));
  }
  // The lobby: creates, joins, one dinosaur each; true when every room is full and each
  // client has seen the other three dinosaurs.
  bool formRooms(double seconds, Clock::time_point start, int threads) {
    // Creates at the set rate (this thread's share of it), or all at once.
    std::vector<Client*> creators;
    for (Client& c : clients_)
      if (c.slot == 0) creators.push_back(&c);
    const double gap = o_.formRate > 0 ? threads / o_.formRate : 0;
    const double t0 = now();
    size_t asked = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && ready_ < playing_) {
      for (; asked < creators.size() && now() >= t0 + gap * static_cast<double>(asked); ++asked) ask(*creators[asked]);
      enet_host_flush(host_);
      pump(1, false);
      const double t = now();
      for (Client& c : clients_)
        if (c.step == Step::Lobby && c.retryAt > 0 && t >= c.retryAt) ask(c);
      enet_host_flush(host_);
    }
    res.formedAt = std::chrono::duration<double>(Clock::now() - start).count();
    return ready_ == playing_ || fail(std::to_string(ready_) + " of " + std::to_string(playing_) + " in full rooms");
  }
  // Play traffic; counts what was sent in [from, to) (seconds of the time base) and arrives
  // by `until`.
  void play(double from, double to, double until, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> phase(0, 1);
    const double t = now();
    for (Client& c : clients_) c.nextCall = t + phase(rng) * 0.05, c.nextStream = t + phase(rng) * 0.1;
    from_ = from, to_ = to;
    while (now() < until) {
      const double s = now();
      for (Client& c : clients_) {
        if (s >= to || c.slot < 0) break;
        const int view = (c.actor << 20) | 1;
        while (c.nextCall <= s) {
          Message m;
          m.type = MsgType::Rpc, m.view = view, m.text = "SyncWeaponsRPC", m.byte = static_cast<uint8_t>(Target::Others);
          const float stamp = tb_.now();
          m.values = {std::string("syncMachineGun"), stamp};
          send(c.peer, m);
          if (inWindow(stamp)) res.offered += 3;
          c.nextCall += 0.05;
        }
        while (c.nextStream <= s) {
          Message m;
          m.type = MsgType::Stream, m.view = view, m.seq = ++c.seq;
          const float stamp = tb_.now();
          m.values = {Vec3(stamp, 0, 0), Quat(1, 0, 0, 0), true, false};
          send(c.peer, m, true);
          if (inWindow(stamp)) res.offered += 3;
          c.nextStream += 0.1;
        }
      }
      enet_host_flush(host_);
      pump(1, true);
    }
  }

 private:
  bool fail(const std::string& why) {
    res.ok = false;
    if (res.why.empty()) res.why = why;
    return false;
  }
  double now() const { return std::chrono::duration<double>(Clock::now() - tb_.t0).count(); }
  bool inWindow(float stamp) const {
    const double s = stamp / 1e5;
    return s >= from_ && s < to_;
  }
  void connect(size_t i, const ENetAddress& a) {
    ENetPeer* p = enet_host_connect(host_, &a, 2, 0);
    if (!p) return void(fail("no free ENet peer"));
    p->data = reinterpret_cast<void*>(i + 1);
    clients_[i].peer = p;
    clients_[i].step = Step::Connecting;
  }
  void hello(Client& c) {
    if (raw_) return;
    Message h;
    h.type = MsgType::Hello, h.protocol = static_cast<uint16_t>(o_.protocol), h.text = protocol::kGameVersion;
    h.text2 = "DINO " + std::to_string(c.room * 4 + c.slot);
    send(c.peer, h);
    c.step = Step::Hello;
  }
  // Unique to this run: a fleet that outlives one run still holds its rooms for a while.
  static std::string roomName(int room) { return "CITY  " + std::to_string(getpid()) + "-" + std::to_string(room); }
  // The create of a room's first client, or the join of the others.
  void ask(Client& c) {
    c.retryAt = 0;
    Message m;
    const bool create = c.redirected ? c.redirectOp == kRedirectCreate : c.slot == 0;
    if (create) {
      m.type = MsgType::CreateRoom, m.text = roomName(c.room), m.byte = 4, m.code = 5000;
      m.props = {{"MapName", std::string("Hra 2")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
      m.keys = {"MapName"};
    } else {
      m.type = MsgType::JoinRoom, m.text = roomName(c.room);
    }
    send(c.peer, m);
    c.step = Step::Asked;
  }
  Client* clientOf(ENetPeer* p) {
    const auto i = reinterpret_cast<uintptr_t>(p->data);
    return i == 0 || i > clients_.size() || clients_[i - 1].peer != p ? nullptr : &clients_[i - 1];
  }
  void pump(int waitMs, bool record) {
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, static_cast<enet_uint32>(waitMs));
    while (r > 0) {
      Client* c = clientOf(ev.peer);
      if (ev.type == ENET_EVENT_TYPE_CONNECT && c) {
        // Hello at once, as a player's client does (the server drops a silent connection).
        if (!c->redirected) ++up_;
        hello(*c);
      } else if (ev.type == ENET_EVENT_TYPE_DISCONNECT && c) {
        ++res.failures;
      } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        if (c) receive(*c, ev.packet->data, ev.packet->dataLength, record);
        enet_packet_destroy(ev.packet);
      }
      r = enet_host_check_events(host_, &ev);
    }
  }
  void receive(Client& c, const uint8_t* data, size_t size, bool record) {
    if (c.slot < 0) {
      lobbyBytes += size;
      if (c.step == Step::Hello) c.step = Step::Lobby, ++inLobby_;
      return;
    }
    Message m;
    std::string why;
    if (!decode(data, size, m, why)) return;
    const bool call = m.type == MsgType::RpcIn || m.type == MsgType::Rpc;
    const bool stream = m.type == MsgType::StreamIn || m.type == MsgType::Stream;
    if (call || stream) {
      if (!record) return;
      float stamp = -1;
      if (call && m.values.size() == 2 && std::holds_alternative<float>(m.values[1])) stamp = std::get<float>(m.values[1]);
      if (stream && !m.values.empty() && std::holds_alternative<Vec3>(m.values[0])) stamp = std::get<Vec3>(m.values[0]).x;
      if (stamp < 0 || !inWindow(stamp)) return;
      (call ? res.reliable : res.stream).push_back(tb_.ms(tb_.now()) - tb_.ms(stamp));
      ++res.delivered;
      return;
    }
    switch (m.type) {
      case MsgType::Welcome:
        if (c.redirected) return ask(c);
        c.step = Step::Lobby;
        ++inLobby_;
        return;
      case MsgType::Joined: {
        c.step = Step::InRoom;
        c.actor = m.actor;
        Message in;
        in.type = MsgType::Instantiate, in.text = "carno", in.view = (c.actor << 20) | 1;
        send(c.peer, in);
        if (c.slot == 0)  // the room exists: its other three may join
          for (Client& o : clients_)
            if (o.room == c.room && o.slot != 0 && o.step == Step::Lobby) ask(o);
        return;
      }
      case MsgType::Instantiated:
        if (++c.othersSeen == 3) c.step = Step::Playing, ++ready_;
        return;
      case MsgType::Redirect: {
        // To the server that holds (or will hold) the room; the old connection says goodbye.
        enet_peer_disconnect(c.peer, kGoodbye);
        c.peer->data = nullptr;
        c.redirected = true;
        c.redirectOp = static_cast<RedirectOp>(m.byte);
        const ENetAddress to = addressOf(m.text);
        ENetPeer* p = enet_host_connect(host_, &to, 2, 0);
        if (!p) return void(fail("no free ENet peer for a redirect"));
        p->data = reinterpret_cast<void*>(static_cast<uintptr_t>(&c - clients_.data() + 1));
        c.peer = p;
        c.step = Step::Connecting;
        return;
      }
      case MsgType::Error:
        if (m.code == kRefused) {
          ++res.refused;
          return;
        }
        // A join before the entry's directory lists the room (or before it is made): again soon.
        if (c.step == Step::Asked) c.step = Step::Lobby, c.retryAt = now() + 0.1;
        return;
      default: return;
    }
  }
  const Options& o_;
  bool raw_;
  std::string server_;
  const TimeBase& tb_;
  ENetHost* host_ = nullptr;
  std::vector<Client> clients_;
  size_t up_ = 0, inLobby_ = 0, ready_ = 0, playing_ = 0;
  double from_ = 0, to_ = 0;
};

// [SECTION] one turn and the summary

double quantile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  const size_t k = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - (q > 0 ? 1 : 0));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

struct Turn {
  std::string kind;
  bool ok = false;
  std::string why;
  double sentPerS = 0, deliveredPerS = 0, share = 0;
  double relP50 = 0, relP99 = 0, strP50 = 0, strP99 = 0;
  double formSeconds = 0, cores = 0, kbPerPlayer = 0, addedKbPerPlayer = 0;
  double lobbyCores = 0, lobbyKbEach = 0;  // the server while the rooms formed; what a stayer got
  uint64_t refused = 0, failures = 0;
};

Turn runTurn(const Options& o, const std::string& kind, uint32_t seed) {
  Turn t;
  t.kind = kind;
  const bool raw = kind == "raw";
  const size_t players = static_cast<size_t>(o.rooms) * 4 + (raw ? 0 : static_cast<size_t>(o.lobbyPlayers));
  ServerProcess proc;
  // A server run elsewhere (a fleet) stands in for the room server; the raw relay is always ours.
  std::string address = raw ? "" : o.server;
  std::vector<int> pids = raw ? std::vector<int>{} : o.pids;
  if (address.empty()) {
    if (raw) startRaw(proc, players);
    else startRoomServer(proc, o.serverBin, o.rooms, o.lobbyPlayers);
    if (!proc.error.empty()) return t.why = proc.error, t;
    address = "127.0.0.1:" + std::to_string(proc.port);
    pids = {proc.pid};
  }
  long idleKb = 0;
  for (int p : pids) idleKb += stomp::testing::rssKbOf(p);

  TimeBase tb;
  const int threads = std::max(1, std::min(o.threads, o.rooms));
  std::vector<std::unique_ptr<LoadThread>> load;
  for (int i = 0; i < threads; ++i) {
    std::vector<int> rooms;
    for (int r = i; r < o.rooms; r += threads) rooms.push_back(r);
    const int watchers = raw ? 0 : o.lobbyPlayers / threads + (i < o.lobbyPlayers % threads ? 1 : 0);
    load.push_back(std::make_unique<LoadThread>(o, raw, address, rooms, watchers, tb));
  }
  std::barrier sync(threads + 1);
  Clock::time_point lobbyStart;
  const double warm = 1.0;
  double from = 0, to = 0;
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i)
    pool.emplace_back([&, i] {
      LoadThread& l = *load[static_cast<size_t>(i)];
      l.connectAll(60);
      if (!raw) l.helloAll(30);
      sync.arrive_and_wait();  // everyone is in the lobby
      sync.arrive_and_wait();  // the lobby opens
      if (!raw) l.formRooms(120, lobbyStart, threads);
      sync.arrive_and_wait();  // every room is full
      sync.arrive_and_wait();  // the window is set
      if (!o.lobbyOnly) l.play(from, to, to + 1.0, seed * 131 + static_cast<uint32_t>(i));
    });
  sync.arrive_and_wait();
  double lobbyCpu = 0;
  for (int p : pids) lobbyCpu -= cpuSeconds(p);
  lobbyStart = Clock::now();
  sync.arrive_and_wait();
  sync.arrive_and_wait();
  for (int p : pids) lobbyCpu += cpuSeconds(p);
  t.lobbyCores = lobbyCpu / std::max(1e-3, std::chrono::duration<double>(Clock::now() - lobbyStart).count());
  const double now = std::chrono::duration<double>(Clock::now() - tb.t0).count();
  from = now + warm;
  to = from + o.seconds;
  sync.arrive_and_wait();
  double cpu0 = 0, cpu1 = 0;
  if (!o.lobbyOnly) {
    std::this_thread::sleep_until(tb.t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(from)));
    for (int p : pids) cpu0 += cpuSeconds(p);
    std::this_thread::sleep_until(tb.t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(to)));
    for (int p : pids) cpu1 += cpuSeconds(p);
  }
  long kb = 0;
  for (int p : pids) kb += stomp::testing::rssKbOf(p);
  for (std::thread& th : pool) th.join();

  Results all;
  all.ok = true;
  uint64_t lobbyBytes = 0;
  size_t stayers = 0;
  for (auto& l : load) {
    lobbyBytes += l->lobbyBytes, stayers += l->watchers();
    Results& r = l->res;
    all.reliable.insert(all.reliable.end(), r.reliable.begin(), r.reliable.end());
    all.stream.insert(all.stream.end(), r.stream.begin(), r.stream.end());
    all.offered += r.offered, all.delivered += r.delivered, all.refused += r.refused, all.failures += r.failures;
    all.formedAt = std::max(all.formedAt, r.formedAt);
    if (!r.ok && all.ok) all.ok = false, all.why = r.why;
  }
  t.ok = all.ok;
  t.why = all.why;
  t.sentPerS = static_cast<double>(all.offered) / 3.0 / o.seconds;
  t.deliveredPerS = static_cast<double>(all.delivered) / o.seconds;
  t.share = all.offered ? static_cast<double>(all.delivered) / static_cast<double>(all.offered) : 0;
  t.relP50 = quantile(all.reliable, 0.5), t.relP99 = quantile(all.reliable, 0.99);
  t.strP50 = quantile(all.stream, 0.5), t.strP99 = quantile(all.stream, 0.99);
  t.formSeconds = raw ? 0 : all.formedAt;
  t.cores = (cpu1 - cpu0) / o.seconds;
  t.kbPerPlayer = static_cast<double>(kb) / static_cast<double>(players);
  t.addedKbPerPlayer = static_cast<double>(kb - idleKb) / static_cast<double>(players);
  t.refused = all.refused, t.failures = all.failures;
  t.lobbyKbEach = stayers ? static_cast<double>(lobbyBytes) / 1024.0 / static_cast<double>(stayers) : 0;
  return t;
}

void print(const Options& o, int n, const Turn& t) {
  std::printf("turn %d %-6s %d rooms, %d clients, %d threads: ", n, t.kind.c_str(), o.rooms, o.rooms * 4, o.threads);
  if (!t.ok) std::printf("FAILED (%s); ", t.why.c_str());
  if (t.kind != "raw") {
    std::printf("lobby formed every room in %.3f s (server %.2f cores meanwhile", t.formSeconds, t.lobbyCores);
    if (o.lobbyPlayers) std::printf("; %d stayed in the lobby and got %.1f kB each", o.lobbyPlayers, t.lobbyKbEach);
    std::printf("); ");
  }
  if (!o.lobbyOnly)
    std::printf("sent %.0f/s, delivered %.0f/s (%.5f of offered); reliable p50 %.2f p99 %.2f ms; stream p50 %.2f p99 %.2f ms; "
                "server %.2f cores; ",
                t.sentPerS, t.deliveredPerS, t.share, t.relP50, t.relP99, t.strP50, t.strP99, t.cores);
  std::printf("resident %.1f kB a connection (%.1f kB over the idle server); %llu refused, %llu disconnects\n", t.kbPerPlayer,
              t.addedKbPerPlayer, static_cast<unsigned long long>(t.refused), static_cast<unsigned long long>(t.failures));
  std::fflush(stdout);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int usage(const char* why) {
  std::fprintf(stderr, "net_load: %s\nusage: net_load [--rooms M] [--threads T] [--seconds S] [--turns N] "
                       "[--kind both|server|raw] [--lobby-only] [--lobby-players L] [--form-rate R] [--server HOST:PORT --pids PID,...] "
                       "[--server-bin PATH] [--protocol N]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  {
    std::string self = argv[0];
    const auto slash = self.rfind('/');
    o.serverBin = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/stomptown-server";
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--rooms") o.rooms = std::atoi(value().c_str());
    else if (a == "--threads") o.threads = std::atoi(value().c_str());
    else if (a == "--seconds") o.seconds = std::atof(value().c_str());
    else if (a == "--turns") o.turns = std::atoi(value().c_str());
    else if (a == "--kind") o.kind = value();
    else if (a == "--lobby-only") o.lobbyOnly = true;
    else if (a == "--server") o.server = value();
    else if (a == "--server-bin") o.serverBin = value();
    else if (a == "--lobby-players") o.lobbyPlayers = std::atoi(value().c_str());
    else if (a == "--form-rate") o.formRate = std::atof(value().c_str());
    else if (a == "--protocol") o.protocol = std::atoi(value().c_str());
    else if (a == "--pids") {
      std::stringstream s(value());
      for (std::string p; std::getline(s, p, ',');) o.pids.push_back(std::atoi(p.c_str()));
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  if (o.rooms < 1 || o.rooms > 4000 || o.threads < 1 || o.seconds <= 0 || o.turns < 1) return usage("a value out of range");
  if (o.kind != "both" && o.kind != "server" && o.kind != "raw") return usage("--kind is both, server or raw");
  if (o.lobbyOnly) o.kind = "server";
  ensureEnet();
  // Turns in the order raw, server, server, raw, … so neither always runs first.
  std::vector<std::string> order;
  for (int n = 0; n < o.turns; ++n) {
    if (o.kind == "both") {
      const bool rawFirst = n % 2 == 0;
      order.push_back(rawFirst ? "raw" : "server");
      order.push_back(rawFirst ? "server" : "raw");
    } else {
      order.push_back(o.kind);
    }
  }
  std::map<std::string, std::vector<Turn>> byKind;
  int n = 0;
  for (const std::string& k : order) {
    Turn t = runTurn(o, k, static_cast<uint32_t>(n + 1));
    print(o, ++n, t);
    byKind[k].push_back(t);
  }
  auto med = [&](const std::string& k, double Turn::*f) {
    std::vector<double> v;
    for (const Turn& t : byKind[k]) v.push_back(t.*f);
    return median(v);
  };
  for (const auto& [k, turns] : byKind) {
    std::printf("median %-6s (%zu turns): ", k.c_str(), turns.size());
    if (k != "raw") std::printf("formed in %.3f s; ", med(k, &Turn::formSeconds));
    if (!o.lobbyOnly)
      std::printf("delivered %.0f/s, %.5f of offered; reliable p50 %.2f p99 %.2f ms; stream p50 %.2f p99 %.2f ms; %.2f cores; ",
                  med(k, &Turn::deliveredPerS), med(k, &Turn::share), med(k, &Turn::relP50), med(k, &Turn::relP99),
                  med(k, &Turn::strP50), med(k, &Turn::strP99), med(k, &Turn::cores));
    std::printf("%.1f kB a player\n", med(k, &Turn::kbPerPlayer));
  }
  if (byKind.count("raw") && byKind.count("server") && !o.lobbyOnly) {
    auto ratio = [&](double Turn::*f) {
      const double b = med("raw", f);
      return b > 0 ? med("server", f) / b : 0.0;
    };
    std::printf("server / raw: delivered share %.4f, reliable p50 %.2f p99 %.2f, stream p50 %.2f p99 %.2f, cores %.2f\n",
                ratio(&Turn::share), ratio(&Turn::relP50), ratio(&Turn::relP99), ratio(&Turn::strP50),
                ratio(&Turn::strP99), ratio(&Turn::cores));
  }
  bool allOk = true;
  for (const auto& [k, turns] : byKind)
    for (const Turn& t : turns) allOk = allOk && t.ok;
  return allOk ? 0 : 1;
}
