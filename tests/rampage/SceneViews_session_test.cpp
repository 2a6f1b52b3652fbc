// Houses and cars online, through the real room server and one session per peer: each peer is
// a runtime of its own with a house (or car) built by the town's content code under the same
// scene view, and a dinosaur of its own standing at it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "content/TownLife.h"
#include "multiplayer/Protocol.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "platform/paths/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/Destrukce_domu_fixture.h"
#include "rampage/explozeAuta.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kHouseView = kFirstHouseView + 7;
constexpr int kCarView = kFirstCarView + 2;
const Vec3 kHouseSize(6, 4, 6);  // 100 hit points, sinks in 1.6 s

// One peer of the room.
struct Peer {
  Peer(uint16_t port, const std::string& nick, uint32_t seed) {
    rt.random().seed(seed);
    rt.addSystem<PhysicsSystem>();
    rt.addSystem<AudioSystem>();
    store.SetInt("single", 0);
    registerHouseEffects(rt);
    s.setRuntime(&rt);
    s.setSchema(&gameProtocol());
    s.setServerAddress("127.0.0.1:" + std::to_string(port));
    s.setNick(nick);
  }
  // The house as a town builds it, with the dinosaur inside its trigger volume (which wakes it).
  void buildHouse() {
    GameObject* h = rt.createObject("House7");
    h->setTag("Rigid");
    h->transform().setPosition(Vec3(0, kHouseSize.y * 0.5f, 0));
    h->addComponent<MeshRenderer>(Mesh::box(kHouseSize), Material::make("house"));
    h->addComponent<BoxCollider>(kHouseSize);
    h->addComponent<BoxCollider>(kHouseSize + Vec3(3.0f, 2.0f, 3.0f))->isTrigger = true;
    addHouseComponent(rt, h, 100, kHouseView);
    house = h->getComponent<Destrukce_domu>();
    houseHandle = h->handle();
    GameObject* d = rt.createObject("Dino");
    d->setTag("Player");
    d->transform().setPosition(Vec3(0, 1.0f, -(kHouseSize.z * 0.5f + 0.9f)));
    d->addComponent<CharacterController>(0.5f, 2.0f);
    d->addComponent<HouseWaker>();
  }
  // A standing car on the ground, as the traffic builds it; the dinosaur steps in later.
  void buildCar() {
    GameObject* ground = rt.createObject("Ground");
    ground->addComponent<BoxCollider>(Vec3(200, 1, 200), Vec3(0, -0.5f, 0));
    GameObject* c = stomp::buildCar(rt, "Car2", 0, kCarView);
    c->transform().setPosition(Vec3(0, 0.95f, 0));
    auto* path = c->getComponent<PathFollower>();
    path->setPath({Vec3(0, 0.95f, 0), Vec3(0, 0.95f, 100)});
    path->speed = 0.0f;
    path->loop = false;
    car = c->getComponent<explozeAuta>();
    carObject = c;
  }
  void dinoAtCar() {
    GameObject* d = rt.createObject("Dino");
    d->setTag("Player");
    d->transform().setPosition(Vec3(0, 1.0f, -2.7f));
    d->addComponent<CharacterController>(0.5f, 2.0f);
  }
  void step(bool poll = true) {
    if (poll) s.poll();
    rt.frame(kFrame);
    paid = std::max(paid, store.GetInt("SkoreDomy"));
    if (house && house->state == Destrukce_domu::State::DESTROY) collapsed = true;
  }
  bool houseGone() { return rt.resolve(houseHandle) == nullptr; }

  PrefsStore store;
  Runtime rt{&store};
  NetSession& s = rt.service<NetSession>();
  Ref<Destrukce_domu> house;
  ObjectHandle houseHandle;
  Ref<explozeAuta> car;
  ObjectRef carObject;
  int paid = 0;            // the most "SkoreDomy" ever held
  bool collapsed = false;  // this copy ran the collapse itself
};

bool until(const std::vector<Peer*>& peers, const std::function<bool()>& done, int ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    for (Peer* p : peers) p->step();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

bool enter(Peer& p, bool create) {
  if (!p.s.connect(protocol::kGameVersion)) return false;
  if (!until({&p}, [&] { return p.s.clientState() == ClientState::ConnectedToServer; })) return false;
  RoomOptions o;
  o.customProperties = {{"MapName", std::string("Hra")}, {"RoundDuration", int32_t{300}}, {"GameMode", std::string("DM")}};
  if (create ? !p.s.createRoom("CITY  7", o) : !p.s.joinRoom("CITY  7")) return false;
  return until({&p}, [&] { return p.s.inRoom(); });
}

struct CreditCase {
  const char* name;
  bool masterHits;      // the room's creator hits, or the peer who joined it
  bool hitterFinishes;  // the hitter's copy ends the collapse, or the other's does first
};
// Listed (and named in ctest) by its name, not by its bytes.
void PrintTo(const CreditCase& c, std::ostream* os) { *os << c.name; }
class HouseCredit : public ::testing::TestWithParam<CreditCase> {};

}  // namespace

// Before, every copy that finished the collapse paid its own peer: a player standing at the
// house while another flattened it was paid as well.
TEST_P(HouseCredit, OnlyThePeerWhoseHitDestroyBeganTheCollapseIsPaidAndALateJoinerHasNoHouse) {
  LogCapture log;
  TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  Peer master(server.port(), "DINO 1", 11), joiner(server.port(), "DINO 2", 12);
  ASSERT_TRUE(enter(master, true));
  ASSERT_TRUE(enter(joiner, false));
  master.buildHouse();
  joiner.buildHouse();
  Peer& hitter = GetParam().masterHits ? master : joiner;
  Peer& other = GetParam().masterHits ? joiner : master;
  hitter.store.SetInt("utok", 2);
  other.store.SetInt("utok", 0);  // standing there, doing no damage

  // Both copies are woken and follow the calls into the collapse.
  ASSERT_TRUE(until({&master, &joiner}, [&] { return master.collapsed && joiner.collapsed; }));
  // One copy runs ahead to the end while the other is held (neither polled nor stepped).
  Peer& first = GetParam().hitterFinishes ? hitter : other;
  Peer& second = GetParam().hitterFinishes ? other : hitter;
  ASSERT_TRUE(until({&first}, [&] { return first.houseGone(); }));
  ASSERT_TRUE(until({&first, &second}, [&] { return second.houseGone(); }));

  EXPECT_EQ(hitter.paid, 400);
  EXPECT_EQ(other.paid, 0);
  EXPECT_EQ(log.count("down: 400"), 1) << "paid once";
  if (!GetParam().hitterFinishes) {
    EXPECT_EQ(log.count("its points are another player's"), 1) << "the other copy ended the collapse itself";
  }

  // A third player joins afterwards: the log replays, its house goes and pays nobody.
  Peer late(server.port(), "DINO 3", 13);
  ASSERT_TRUE(enter(late, false));
  ASSERT_TRUE(until({&master, &joiner, &late}, [&] { return late.s.replayedEvents() > 0; }));  // the whole log is in
  late.buildHouse();
  late.store.SetInt("utok", 0);
  ASSERT_TRUE(until({&master, &joiner, &late}, [&] { return late.houseGone(); }));
  EXPECT_GE(late.s.replayedEvents(), 2u) << "at least \"HitDestroy\" and \"KillMP\" (a fallen house's shakes are not kept)";
  EXPECT_FALSE(late.collapsed);
  EXPECT_EQ(late.paid, 0);
  EXPECT_EQ(log.count("no networked object"), 0);
}

INSTANTIATE_TEST_SUITE_P(Destrukce_domu, HouseCredit,
                         ::testing::Values(CreditCase{"MasterHitsAndFinishes", true, true},
                                           CreditCase{"MasterHitsOtherFinishes", true, false},
                                           CreditCase{"JoinerHitsAndFinishes", false, true},
                                           CreditCase{"JoinerHitsOtherFinishes", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CarOnline, TheKnockOffAndTheExplosionReachEveryCopyAndALateJoinerSeesTheWreck) {
  LogCapture log;
  TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  Peer a(server.port(), "DINO 1", 21), b(server.port(), "DINO 2", 22);
  ASSERT_TRUE(enter(a, true));
  ASSERT_TRUE(enter(b, false));
  a.buildCar();
  b.buildCar();
  for (int i = 0; i < 5; ++i) a.step(), b.step();  // settled before the dinosaur arrives
  a.dinoAtCar();
  a.store.SetInt("utok", 2);
  b.store.SetInt("utok", 0);
  ASSERT_TRUE(until({&a, &b}, [&] {
    return a.carObject.get()->tag() == "Untagged" && b.carObject.get()->tag() == "Untagged";
  }));
  EXPECT_FALSE(b.carObject.get()->getComponent<PathFollower>()->enabled());
  ASSERT_TRUE(until({&a, &b}, [&] { return a.car->dead && b.car->dead; }));
  EXPECT_TRUE(b.car->exploze.get()->activeSelf());
  EXPECT_GT(b.car->zivotnost, 0) << "b's copy took no hits: it exploded on a's call";

  Peer late(server.port(), "DINO 3", 23);
  ASSERT_TRUE(enter(late, false));
  late.buildCar();
  ASSERT_TRUE(until({&a, &b, &late}, [&] { return late.car->dead; }));
  EXPECT_EQ(late.carObject.get()->tag(), "Untagged");
  EXPECT_EQ(log.count("no networked object"), 0);
  EXPECT_EQ(a.paid + b.paid + late.paid, 0) << "cars pay nothing online";
}
