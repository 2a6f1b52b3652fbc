#pragma once
// Game copies for session tests: each a runtime with its NetSession, a networked dinosaur
// template, and a house standing for a scene view (id 7); plus helpers that step copies
// until something holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "multiplayer/Protocol.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"

namespace stomp::testing {

using Clock = std::chrono::steady_clock;

// Stands for a house: the three remote calls and one plain operation, each noted.
class Noter : public Component {
  STOMP_COMPONENT(Noter)
 public:
  static void registerOperations(OperationBuilder<Noter>& ops) {
    ops.addRemote("Shake", &Noter::Shake)
        .addRemote("HitDestroy", &Noter::HitDestroy)
        .addRemote("KillMP", &Noter::KillMP)
        .addRemote("DoDamage", &Noter::DoDamage)
        .addRemote("networkAddMessage", &Noter::networkAddMessage)
        .add("tomenu", &Noter::tomenu);
  }
  void Shake() { notes.push_back("Shake"); }
  void HitDestroy() { notes.push_back("HitDestroy"); }
  void KillMP() {
    notes.push_back("KillMP");
    if (copyTo) *copyTo = notes;
    runtime().destroy(&gameObject());
  }
  void DoDamage(float d, PlayerRef attacker) { notes.push_back("DoDamage " + std::to_string(attacker.actorNumber)); }
  void tomenu() { notes.push_back("tomenu"); }
  void networkAddMessage(std::string a, std::string b, std::string c, std::string d) {
    feed.push_back({std::move(a), std::move(b), std::move(c), std::move(d)});
    feedAtMs.push_back(std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
  }
  std::vector<std::vector<std::string>> feed;
  std::vector<double> feedAtMs;  // arrival, steady clock
  std::vector<std::string> notes;
  std::vector<std::string>* copyTo = nullptr;  // the notes as the object goes
};

// A streamed position, as the replication components carry theirs: in the field order of
// one of the vocabulary's streams (two ints, a position, a rotation), which the server checks.
class Mover : public Component, public NetStreamed {
  STOMP_COMPONENT(Mover)
 public:
  void onSerializeView(NetStream& s) override {
    if (s.writing()) {
      s.write(int32_t{++written});
      s.write(int32_t{0});
      s.write(gameObject().transform().position());
      s.write(gameObject().transform().rotation());
    } else {
      Vec3 p;
      Quat q;
      int32_t n = 0, unused = 0;
      if (s.read(n) && s.read(unused) && s.read(p) && s.read(q)) {
        gameObject().transform().setPosition(p);
        received.push_back(n);
      }
    }
  }
  int written = 0;
  std::vector<int> received;
};

struct Events : NetListener {
  void onJoinedRoom() override { log.push_back("joined"); }
  void onCreatedRoom() override { log.push_back("created"); }
  void onLeftRoom() override { log.push_back("left room"); }
  void onJoinRoomFailed(int code, const std::string& m) override { log.push_back("join failed " + std::to_string(code)); }
  void onCreateRoomFailed(int code, const std::string& m) override { log.push_back("create failed " + std::to_string(code)); }
  void onJoinRandomFailed(int code, const std::string& m) override { log.push_back("random failed " + std::to_string(code)); }
  void onConnectionLost() override { log.push_back("lost"); }
  void onConnectFailed(const std::string& c) override { log.push_back("connect failed"); }
  void onPlayerJoined(const NetPlayer& p) override { log.push_back("player joined " + std::to_string(p.actor)); }
  void onPlayerLeft(const NetPlayer& p) override {
    log.push_back("player left " + std::to_string(p.actor));
    leftAt = Clock::now();
  }
  void onMasterChanged(const NetPlayer& p) override { log.push_back("master " + std::to_string(p.actor)); }
  int count(const std::string& s) const { return static_cast<int>(std::count(log.begin(), log.end(), s)); }
  std::vector<std::string> log;
  Clock::time_point leftAt;
};

// One game copy: a runtime with its session, the templates a room may make, and a town with
// one scene view (id 7).
struct Copy {
  explicit Copy(uint16_t port, std::string nick) {
    s.setRuntime(&rt);
    s.setSchema(&gameProtocol());
    s.setServerAddress("127.0.0.1:" + std::to_string(port));
    s.setConnectTimeout(10000);  // under loss ENet may resend the handshake several times
    s.setNick(std::move(nick));
    s.addListener(&ev);
    rt.registerTemplate("carno", [](Runtime& r) {
      GameObject* o = r.createObject("carno");
      o->addComponent<NetworkedObject>();
      o->addComponent<Mover>();
      o->addComponent<Noter>();
      return o;
    });
  }
  GameObject* buildHouse() {
    GameObject* h = rt.createObject("House");
    house = h->addComponent<Noter>();
    h->addComponent<NetworkedObject>()->viewId = 7;
    return h;
  }
  void step() {
    s.poll();
    rt.frame(1.0f / 60.0f);
  }
  Runtime rt;
  NetSession& s = rt.service<NetSession>();
  Events ev;
  Noter* house = nullptr;
};

// Steps every copy until done() or the time runs out.
inline bool until(const std::vector<Copy*>& copies, const std::function<bool()>& done, int ms = 3000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    for (Copy* c : copies) c->step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// `others` are stepped meanwhile: copies already in the room keep answering the server, as a
// running game does (unanswered for the server's time-out, they would be dropped).
inline bool enter(Copy& c, const std::string& room, bool create, int maxPlayers = 4, std::vector<Copy*> others = {}) {
  others.push_back(&c);
  if (!c.s.connect(protocol::kGameVersion)) return false;
  // Generous: under loss ENet resends the handshake with a doubling time-out.
  if (!until(others, [&] { return c.s.clientState() == ClientState::ConnectedToServer; }, 10000)) return false;
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.playerTtlMs = 300;
  o.customProperties = {{"MapName", std::string("Hra")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
  o.lobbyProperties = {"MapName"};
  if (create ? !c.s.createRoom(room, o) : !c.s.joinRoom(room)) return false;
  return until(others, [&] { return c.s.inRoom(); }, 10000);
}


}  // namespace stomp::testing
