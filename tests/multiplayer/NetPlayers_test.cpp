// Players' dinosaurs across copies of the game in one room: the town's room session spawns
// the real networked templates, and the replication, score, damage, death and feed run over
// a real server on loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "content/Content.h"
#include "multiplayer/DrawPlayerName.h"
#include "multiplayer/PlayerNetworkController.h"
#include "multiplayer/PlayerDamage.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "multiplayer/WhoKilledWho.h"
#include "multiplayer/prenosinfa2.h"
#include "multiplayer/skriptnaMP.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "rampage/kozaskript.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"
#include "support/RoomPeer.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

using Peer = RoomPeer;

// The server belongs to the fixture while the peers are locals of each test, so the peers
// disconnect and die first. The peers vector holds plain pointers to those locals and is of use
// only during the test body.
class NetPlayers : public ::testing::Test {
 protected:
  NetPlayers() : server(gameProtocol()) {}

  // Every copy in the room and in town, each with its own spawned dinosaur seen by all.
  void meet(std::initializer_list<Peer*> all) {
    // Stored before the first wait, because copies(), and through it settle and stepFor, steps
    // exactly the peers listed here.
    peers = all;
    bool first = true;
    for (Peer* p : peers) {
      // Only the first peer passes true, as the one that makes the room. The order of entry also
      // gives the player numbers that the tests rely on: DINO 1 is player 1, DINO 2 is player 2. A
      // failed ASSERT leaves only this method, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
      ASSERT_TRUE(enter(p->c, "CITY  7", first));
      first = false;
    }
    // Towns are built after everyone has entered, so no peer spawns while another is still outside
    // the room.
    for (Peer* p : peers) p->buildTown();
    // Checks each pair, a peer with itself included: with three peers, nine lookups must succeed
    // in the same pass. Spawning waits for the session's own delay, hence a limit longer than
    // settle's default.
    ASSERT_TRUE(until(copies(), [&] {
      for (Peer* p : peers) {
        if (!p->playerView()) return false;
        for (Peer* q : peers)
          if (!q->copyOf(p->playerView())) return false;
      }
      return true;
    }, 8000));
  }
  std::vector<Copy*> copies() const {
    std::vector<Copy*> out;
    for (Peer* p : peers) out.push_back(&p->c);
    return out;
  }
  bool settle(const std::function<bool()>& done, int ms = 4000) { return until(copies(), done, ms); }
  // The condition is never true, so the full time passes. It serves the checks that something does
  // not happen, where settle would have nothing to wait for.
  void stepFor(int ms) { until(copies(), [] { return false; }, ms); }

  TestServer server;
  std::vector<Peer*> peers;
};

}  // namespace

// [SECTION] damage conversion

TEST(NetworkDamage, WholeTensOfTheDamageAreTakenAndWhatIsNotANumberIsRefused) {
  const float inf = std::numeric_limits<float>::infinity();
  // The conversion divides by ten and drops the fraction: 25 gives 2, 9 gives 0 and 250 gives 25.
  // Negative damage gives 0 instead of healing, and a finite value too large to convert is held at
  // 100000.
  struct Case {
    float damage;
    bool accepted;
    float health;
  } cases[] = {
      {25.0f, true, 2.0f},   {9.0f, true, 0.0f},     {250.0f, true, 25.0f},         {1010.0f, true, 101.0f},
      {0.0f, true, 0.0f},    {-500.0f, true, 0.0f},  {3.0e9f, true, 100000.0f},     {inf, false, 0.0f},
      {-inf, false, 0.0f},   {std::nanf(""), false, 0.0f},
  };
  for (const Case& c : cases) {
    // Starts at -1, which no accepted case expects, so a call that returns true without writing
    // its result is caught.
    float got = -1.0f;
    EXPECT_EQ(networkDamageToHealth(c.damage, got), c.accepted) << c.damage;
    if (c.accepted) {
      EXPECT_EQ(got, c.health) << c.damage;
    }
  }
}

TEST(NameLabel, TheTopEdgeSitsAtMost55PxAboveTheAnchor) {
  // At a depth of 2 the label's top is 5 + 6 = 11 px above the anchor, at 289. At 500 the bound of
  // 55 applies and gives 245. The x value is 100 px left of the anchor in both.
  EXPECT_EQ(nameLabelRect(Vec3(400, 300, 2)).y, 300.0f - 5.0f - 6.0f);
  EXPECT_EQ(nameLabelRect(Vec3(400, 300, 500)).y, 300.0f - 55.0f);
  EXPECT_EQ(nameLabelRect(Vec3(400, 300, 2)).x, 300.0f);
}

// [SECTION] replication

TEST_F(NetPlayers, ARemoteCopyFollowsTheOwnerWithItsControllerAndOwnerObjectsOff) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  GameObject* mine = a.player();
  // The same dinosaur as seen by the other copy: mine is the owner's object in A's runtime, seen
  // is a separate object in B's, tied to it by the view number.
  GameObject* seen = b.copyOf(a.playerView());
  EXPECT_EQ(mine->tag(), "Player");
  EXPECT_EQ(seen->tag(), "Remote");
  EXPECT_EQ(seen->name(), "DINO 1");
  auto* mp = seen->getComponent<skriptnaMP>();
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(mp->obj[i]->activeSelf()) << i;
  EXPECT_FALSE(seen->getComponent<kozaskript>()->enabled());
  EXPECT_TRUE(seen->getComponent<kozaskript>()->isRemote);
  EXPECT_TRUE(mine->getComponent<skriptnaMP>()->obj[0]->activeSelf());
  EXPECT_TRUE(mine->getComponent<kozaskript>()->enabled());

  // Only the owner's object is moved. The remote one must get there through the stream, so the
  // test waits for it to come within 0.1.
  mine->transform().setPosition(Vec3(4, 0, -7));
  mine->transform().setRotation(angleAxis(90.0f, Vec3(0, 1, 0)));
  ASSERT_TRUE(settle([&] { return glm::length(seen->transform().position() - Vec3(4, 0, -7)) < 0.1f; }));
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. Above 0.99 means the two differ by less than about 16 degrees.
  EXPECT_GT(std::abs(glm::dot(seen->transform().rotation(), mine->transform().rotation())), 0.99f);
}

// Another dinosaur is a body as long as it looks: the own one walking head first into its
// flank stops with its head at the other's side, whether the other is another player's copy
// or a dinosaur this copy runs too (a bot on the master), and the other stays where it stood.
TEST_F(NetPlayers, TheOwnDinosaurWalkingIntoAnotherStopsAtItsBody) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int local = a.c.s.instantiate(protocol::kPlayerTemplate, Vec3(0, 0, 40), kIdentityRotation);
  ASSERT_TRUE(settle([&] { return a.copyOf(local) != nullptr; }));
  b.player()->transform().setPosition(Vec3(0, 0, 0));
  b.player()->transform().setRotation(kIdentityRotation);
  ASSERT_TRUE(settle([&] { return glm::length(a.copyOf(b.playerView())->transform().position()) < 0.05f; }));
  struct Case {
    const char* what;
    GameObject* other;
  } cases[] = {{"another player's copy", a.copyOf(b.playerView())}, {"a dinosaur this copy runs", a.copyOf(local)}};
  GameObject* walker = a.player();
  auto* mine = walker->getComponent<CharacterController>();
  for (const Case& c : cases) {
    // Everyone well off first, seen so on both copies; then this case's obstacle to the middle.
    GameObject* remote = cases[0].other;
    walker->transform().setPosition(Vec3(-15, 0, 0));
    walker->transform().setRotation(angleAxis(90.0f, Vec3(0, 1, 0)));
    cases[1].other->transform().setPosition(Vec3(0, 0, 40));
    b.player()->transform().setPosition(Vec3(0, 0, -40));
    ASSERT_TRUE(settle([&] {
      return glm::length(remote->transform().position() - Vec3(0, 0, -40)) < 0.05f &&
             glm::length(b.copyOf(a.playerView())->transform().position() - Vec3(-15, 0, 0)) < 0.05f;
    })) << c.what;
    (c.other == remote ? b.player() : c.other)->transform().setPosition(Vec3(0, 0, 0));
    ASSERT_TRUE(settle([&] { return glm::length(c.other->transform().position()) < 0.05f; }))
        << c.what << " stands at " << c.other->transform().position().x << "," << c.other->transform().position().z;
    const float r = mine->radius, other = c.other->getComponent<CharacterController>()->radius;
    // 0.25 m a frame for 1.5 s: 22 m if nothing stood in the way.
    for (int f = 0; f < 90; ++f) {
      mine->move(Vec3(0.25f, 0, 0));
      a.c.step();
      b.c.step();
    }
    const Vec3 at = walker->transform().position();
    EXPECT_GT(at.x, -15.0f + 5.0f) << c.what << ": it did not walk at all";
    // Its head is two radii ahead of its middle; the other's side one radius off its own.
    EXPECT_LT(at.x, -(2.0f * r + other) + 0.05f) << c.what << ": its head went into the other, to " << at.x;
    EXPECT_GT(at.x, -(2.0f * r + other) - 0.3f) << c.what << ": it stopped short, at " << at.x;
    EXPECT_LT(glm::length(c.other->transform().position()), 0.1f) << c.what << ": the other was shoved";
  }
}

// The own dinosaur's controls hide behind the pause window; another player's copy keeps its
// controls off whatever its owner does.
TEST_F(NetPlayers, TheOwnControlsShowExactlyWhileThePauseWindowIsClosed) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  GameObject* controls = a.room->enableHelper.get();
  ASSERT_NE(controls, nullptr);
  EXPECT_EQ(controls->parent(), a.player());
  // The remote copy's controls are found by tag among its children, because B's room session
  // refers only to B's own dinosaur.
  GameObject* remoteControls = nullptr;
  for (GameObject* c : b.copyOf(a.playerView())->children())
    if (c->tag() == "EnableHelper") remoteControls = c;
  ASSERT_NE(remoteControls, nullptr);
  // Going back to paused at the end shows that the controls follow the flag each time and don't
  // just react to its first change.
  for (bool paused : {true, false, true}) {
    a.room->isPaused = paused;
    b.room->isPaused = false;
    stepFor(100);
    EXPECT_EQ(controls->activeSelf(), !paused) << "paused " << paused;
    EXPECT_FALSE(remoteControls->activeSelf());
  }
}

TEST_F(NetPlayers, AStreamThatIsNotANumberLeavesTheRemoteCopyWhereItWas) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  auto* mp = b.copyOf(a.playerView())->getComponent<skriptnaMP>();
  const float nan = std::nanf("");
  for (const Vec3& bad : {Vec3(nan, 0, 0), Vec3(0, std::numeric_limits<float>::infinity(), 0)}) {
    const Vec3 before = mp->position;
    NetStream s;
    // A stream that isn't writing is taken as incoming, so onSerializeView reads the values in
    // this order: position, rotation and two flags. Calling it directly gets the bad values past
    // the network layer.
    s.writing_ = false;
    s.values_ = {bad, kIdentityRotation, true, false};
    mp->onSerializeView(s);
    EXPECT_EQ(mp->position, before);
  }
  // All four parts are finite here, but a quaternion of length zero describes no rotation. The
  // whole update is dropped, the usable position with it.
  NetStream zero;
  zero.writing_ = false;
  zero.values_ = {Vec3(1, 2, 3), Quat(0, 0, 0, 0), true, false};
  mp->onSerializeView(zero);
  EXPECT_NE(mp->position, Vec3(1, 2, 3));
  // The same layout with good values must get through; without this, the refusals above could be
  // due to a stream that was built wrongly.
  NetStream good;
  good.writing_ = false;
  good.values_ = {Vec3(1, 2, 3), kIdentityRotation, true, false};
  mp->onSerializeView(good);
  EXPECT_EQ(mp->position, Vec3(1, 2, 3));
}

// [SECTION] score

TEST_F(NetPlayers, ABankedScoreReachesKillsAndAForgedOneIsRefused) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b, &c}));
  a.player()->getComponent<prenosinfa2>()->prenos(321);
  // All three copies have to agree, the sender's included, before the forged score is tried;
  // otherwise a late 321 could hide its effect.
  ASSERT_TRUE(settle([&] { return a.intProp(1, "Kills") == 321 && b.intProp(1, "Kills") == 321 && c.intProp(1, "Kills") == 321; }));
  LogCapture log;
  // C's copy of A's dinosaur sends a score in C's name: A's copy refuses it.
  c.copyOf(a.playerView())->getComponent<prenosinfa2>()->prenos(999);
  ASSERT_TRUE(settle([&] { return log.contains("doSkore: refused a score of 999 from player 3"); }));
  // The refusal is already logged; the extra time lets a wrong score still on its way arrive
  // before the values are read.
  stepFor(300);
  EXPECT_EQ(a.intProp(1, "Kills"), 321);
  EXPECT_EQ(c.intProp(3, "Kills"), 0);
  // Naming A as the sender is stopped before it leaves C.
  EXPECT_FALSE(c.c.s.rpc(a.playerView(), "doSkore", net::Target::All, {999, PlayerRef{1}}));
}

TEST_F(NetPlayers, ARemoteCallTomenuToADinosaurIsRefused) {
  // A server that would relay it, and a sender that checks nothing: the dinosaur's own peer
  // still never runs it.
  net::Schema loose = gameProtocol();
  loose.calls["tomenu"] = net::RemoteCallEntry{};
  TestServer permissive(loose);
  Peer a(permissive.port(), "DINO 1"), b(permissive.port(), "DINO 2");
  // The peers enter the permissive server here instead of the fixture's, which stays idle in this
  // test.
  ASSERT_TRUE(enter(a.c, "CITY  7", true));
  ASSERT_TRUE(enter(b.c, "CITY  7", false));
  a.buildTown();
  b.buildTown();
  peers = {&a, &b};
  ASSERT_TRUE(settle([&] { return a.playerView() && b.copyOf(a.playerView()); }, 8000));
  EXPECT_FALSE(b.c.s.rpc(a.playerView(), "tomenu", net::Target::All)) << "the game's own vocabulary has no tomenu";
  LogCapture log;
  // The session is given a pointer, so the schema must outlive it. It does, being declared before
  // the peers and therefore destroyed after them.
  b.c.s.setSchema(&loose);
  EXPECT_TRUE(b.c.s.rpc(a.playerView(), "tomenu", net::Target::All));
  // The line must come from the receiving side and name player 2, which shows that the call did
  // cross the server and was stopped at the end.
  ASSERT_TRUE(settle([&] { return log.contains("dropped a remote call from 2"); }));
  EXPECT_FALSE(log.contains("] tomenu")) << "kozaskript.tomenu ran";
  EXPECT_TRUE(a.player() != nullptr);
}

// [SECTION] damage and death

TEST_F(NetPlayers, FiveHitsOf250KillAndEveryPeerCountsItsOwnPart) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2"), c(server.port(), "DINO 3");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b, &c}));
  const int victim = a.playerView();
  // Looks the dinosaur up again at each call and uses it without a null check, so it is valid only
  // while the victim exists on that copy.
  auto hpOn = [&](Peer& p) { return p.copyOf(victim)->getComponent<PlayerDamage>()->currentHp; };
  LogCapture log;
  for (int hit = 1; hit <= 4; ++hit) {
    b.copyOf(victim)->getComponent<PlayerDamage>()->TotalDamage(250.0f);
    // Each hit of 250 takes 25, so health goes 75, 50, 25, 0. These values are exact in a float,
    // which permits the plain comparison.
    ASSERT_TRUE(settle([&] { return hpOn(a) == 100.0f - 25.0f * hit && hpOn(b) == hpOn(a) && hpOn(c) == hpOn(a); }));
  }
  // Exactly 0 is still alive.
  EXPECT_FALSE(a.copyOf(victim)->getComponent<PlayerDamage>()->weKilled);
  // Four hits logged on three copies make 12 lines. The text is "DMG2" followed by the health
  // taken, here 25.
  EXPECT_EQ(log.count("DMG225"), 12);
  // The fifth hit takes health from 0 to -25, and below 0 the dinosaur dies and its object goes
  // from all copies.
  b.copyOf(victim)->getComponent<PlayerDamage>()->TotalDamage(250.0f);
  ASSERT_TRUE(settle([&] { return !a.copyOf(victim) && !b.copyOf(victim) && !c.copyOf(victim); }));
  // The counts come from different peers and arrive at different moments, so they are awaited
  // together. The kill is B's, the death A's and the team point the killer's.
  ASSERT_TRUE(settle([&] {
    return a.intProp(1, "Deaths") == 1 && c.intProp(1, "Deaths") == 1 && c.intProp(2, "Kills") == 1 &&
           c.roomInt("Team1Score") == 1 && c.feed->whoKillWho.size() >= 1 && a.feed->whoKillWho.back().middleText == "killed";
  }));
  // The third player only watched. Its count must stay at 0, or a copy that merely saw the death
  // would have claimed the kill.
  EXPECT_EQ(c.intProp(3, "Kills"), 0);
  EXPECT_EQ(a.intProp(1, "Kills"), 0);
  for (Peer* p : {&a, &b, &c}) {
    const WhoKillWho& line = p->feed->whoKillWho.back();
    EXPECT_EQ(line.killer + " " + line.middleText + " " + line.killed, "DINO 2 killed DINO 1");
  }
  // A comes back a few seconds later as a new dinosaur, seen by everyone.
  ASSERT_TRUE(settle([&] { return a.playerView() != 0 && a.playerView() != victim && b.copyOf(a.playerView()); }, 8000));
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, 100.0f);
}

// Hits on a dinosaur that the hitter's copy has seen die are not sent: nobody's copy takes
// more damage, and no second kill can be counted while its owner removes it.
TEST_F(NetPlayers, ADeadDinosaurTakesNoMoreDamage) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int victim = a.playerView();
  PlayerDamage* seenByB = b.copyOf(victim)->getComponent<PlayerDamage>();
  LogCapture log;
  // Four blasts at their centre (300, the most the server lets through, takes 30 of health).
  for (int hit = 0; hit < 4; ++hit) seenByB->TotalDamage(300.0f);
  // B's copy sees the death long before the owner's removal comes back: it is still there.
  ASSERT_TRUE(settle([&] { return seenByB->weKilled; }));
  seenByB->TotalDamage(250.0f);
  seenByB->TotalDamage(250.0f);
  stepFor(300);
  EXPECT_EQ(log.count("DMG225"), 0) << "damage was sent to a dead dinosaur";
  EXPECT_EQ(b.intProp(2, "Kills"), 1);
}

TEST_F(NetPlayers, AFallIsADeathWithAFeedLineAndNoKill) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int victim = a.playerView();
  b.copyOf(victim)->getComponent<PlayerDamage>()->ApplyFallDamage(1010.0f);  // not B's to send
  // Gives a wrongly sent fall time to arrive before the owner's health is read.
  stepFor(300);
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, 100.0f);
  a.player()->transform().setPosition(Vec3(0, -40, 0));  // out of town
  ASSERT_TRUE(settle([&] { return !b.copyOf(victim) && b.intProp(1, "Deaths") == 1; }));
  ASSERT_TRUE(settle([&] { return !b.feed->whoKillWho.empty() && b.feed->whoKillWho.back().middleText == "fell down"; }));
  // With no attacker the fallen player's own name takes the killer's place in the line.
  EXPECT_EQ(b.feed->whoKillWho.back().killer, "DINO 1");
  EXPECT_EQ(b.intProp(1, "Kills"), 0);
  EXPECT_EQ(b.intProp(2, "Kills"), 0);
  EXPECT_EQ(b.roomInt("Team1Score"), 0);
}

TEST_F(NetPlayers, DamageThatIsNotANumberIsRefusedOnEveryCopy) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int victim = a.playerView();
  LogCapture log;
  // The wire itself carries no such float; and a copy handed one refuses it.
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity()}) {
    b.c.s.rpc(victim, "DoDamage", net::Target::All, {bad, b.c.s.localPlayer()});
    for (Peer* p : {&a, &b}) p->copyOf(victim)->getComponent<PlayerDamage>()->DoDamage(bad, PlayerRef{2});
  }
  stepFor(400);
  EXPECT_EQ(log.count("refused a damage that is not a number"), 4);
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, 100.0f);
  EXPECT_EQ(b.copyOf(victim)->getComponent<PlayerDamage>()->currentHp, 100.0f);
  EXPECT_EQ(log.count("DMG2"), 0);
  // A huge finite damage is held to a blast's most before it is sent: 300, 30 of health.
  b.copyOf(victim)->getComponent<PlayerDamage>()->TotalDamage(3.0e38f);
  ASSERT_TRUE(settle([&] { return log.count("DMG230") == 2; }));
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, 70.0f);
}

TEST_F(NetPlayers, ATriggerDeathIsTheOwnersAndARemoteCopyStillTakesTheKillersDamage) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int victim = a.playerView();
  GameObject* deadly = b.c.rt.createObject("Lava");
  deadly->setTag("DeadTrigger");
  auto* volume = deadly->addComponent<BoxCollider>(Vec3(1));
  PlayerDamage* onB = b.copyOf(victim)->getComponent<PlayerDamage>();
  // The trigger is reported to B's copy of A's dinosaur. B isn't the owner, so health and weKilled
  // must stay as they were; had the copy marked itself dead, the hits that follow would be lost.
  onB->onTriggerEnter(*volume);
  EXPECT_EQ(onB->currentHp, 100.0f);
  EXPECT_FALSE(onB->weKilled);
  for (int hit = 0; hit < 5; ++hit) onB->TotalDamage(250.0f);
  ASSERT_TRUE(settle([&] { return b.intProp(2, "Kills") == 1 && b.intProp(1, "Deaths") == 1; }));

  // On the owner's copy the trigger kills at once, and the owner removes the object.
  ASSERT_TRUE(settle([&] { return a.playerView() != 0 && a.playerView() != victim && b.copyOf(a.playerView()); }, 8000));
  const int second = a.playerView();
  GameObject* lava = a.c.rt.createObject("Lava");
  lava->setTag("DeadTrigger");
  // The owner's flag is set inside the call, without waiting for the network; only the removal on
  // B's side needs time.
  a.player()->getComponent<PlayerDamage>()->onTriggerEnter(*lava->addComponent<BoxCollider>(Vec3(1)));
  EXPECT_TRUE(a.player()->getComponent<PlayerDamage>()->weKilled);
  ASSERT_TRUE(settle([&] { return !b.copyOf(second); }));
  // The 1 is left over from the earlier kill by hits, so the trigger death has added nothing to
  // it.
  EXPECT_EQ(b.intProp(1, "Deaths"), 1) << "a trigger death counts nothing";
}

TEST_F(NetPlayers, DisabledDamageSendsNothing) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  PlayerDamage* onB = b.copyOf(a.playerView())->getComponent<PlayerDamage>();
  // The flag is set on B's copy alone. That A's own health stays full shows that the damage is
  // stopped where it is dealt, before it is sent.
  onB->disableDamage = true;
  onB->TotalDamage(500.0f);
  stepFor(400);
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, 100.0f);
}

// [SECTION] kill feed

TEST_F(NetPlayers, SixFeedLinesAtOnceLeaveTheNewestFive) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  // Six kills by DINO 1 that both copies saw, each letting one line in.
  for (int i = 1; i <= 6; ++i)
    for (Peer* p : {&a, &b}) p->feed->sawKill(a.c.s.localPlayer().actorNumber);
  for (int i = 1; i <= 6; ++i) a.feed->AddKillNotification("VICTIM " + std::to_string(i));
  // The sender's own feed changes only when its lines come back from the server, as everyone's.
  auto hasLast = [](const Peer& p) { return !p.feed->whoKillWho.empty() && p.feed->whoKillWho.back().killed == "VICTIM 6"; };
  ASSERT_TRUE(settle([&] { return hasLast(a) && hasLast(b); }));
  for (Peer* p : {&a, &b}) {
    ASSERT_EQ(p->feed->whoKillWho.size(), 5u);
    EXPECT_EQ(p->feed->whoKillWho.front().killed, "VICTIM 2");
  }
}

// [SECTION] the attack blast as the kill flow's caller

TEST_F(NetPlayers, TheAttackBlastHurtsAnotherPlayersDinosaurInReachAndNotItsOwn) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int victim = a.playerView();
  GameObject* target = b.copyOf(victim);
  a.player()->transform().setPosition(Vec3(0, 0, 30));  // apart from B, wherever both spawned
  // The blast works on B's copy of A's dinosaur, so that copy has to have arrived before B is
  // placed next to it.
  ASSERT_TRUE(settle([&] { return glm::length(target->transform().position() - a.player()->transform().position()) < 0.1f; }));
  // A gap of 2.5 is within the blast's reach, and the 30 used further down is outside it.
  b.player()->transform().setPosition(target->transform().position() + Vec3(0, 0, 2.5f));
  stepFor(100);
  b.player()->getComponent<kozaskript>()->attack();
  // Health is read on A's side, so the hit has travelled the whole way from B's blast to the
  // owner.
  ASSERT_TRUE(settle([&] { return a.player() && a.player()->getComponent<PlayerDamage>()->currentHp < 100.0f; }));
  EXPECT_EQ(b.player()->getComponent<PlayerDamage>()->currentHp, 100.0f);
  // Out of reach, nothing (once the lunge's own contacts are over).
  b.player()->getComponent<kozaskript>()->attack2();
  stepFor(500);
  // Taken after the half second, so that damage from the lunge is already in it and the later
  // comparison can ask for exact equality.
  const float hp = a.player()->getComponent<PlayerDamage>()->currentHp;
  b.player()->transform().setPosition(target->transform().position() + Vec3(0, 0, 30.0f));
  stepFor(100);
  b.player()->getComponent<kozaskript>()->attack();
  stepFor(400);
  EXPECT_EQ(a.player()->getComponent<PlayerDamage>()->currentHp, hp);
}

// [SECTION] the team template's player controller

TEST_F(NetPlayers, InTeamDeathmatchAMateShowsItsNameAndTakesNoDamageAndAnOpponentTheOpposite) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  // A spawns the team template by hand beside the dinosaur it already has; the returned view
  // number is how both copies find the new object.
  const int id = a.c.s.instantiate(protocol::kPlayerTemplate, Vec3(3, 0, 3), kIdentityRotation);
  ASSERT_TRUE(settle([&] { return b.copyOf(id) != nullptr; }));
  GameObject* seen = b.copyOf(id);
  auto* pnc = seen->getComponent<PlayerNetworkController>();
  // Until the owner's first stream arrives the copy holds the controller's "nothing yet" place,
  // after it the streamed spawn point: never anything else.
  EXPECT_TRUE(pnc->correctPlayerPos == Vec3(0, -100, 0) || glm::length(pnc->correctPlayerPos - Vec3(3, 0, 3)) < 0.01f)
      << pnc->correctPlayerPos.x << "," << pnc->correctPlayerPos.y << "," << pnc->correctPlayerPos.z;
  EXPECT_EQ(seen->tag(), "Remote");
  // The owner's copy has its lookTarget switched off, the other player's copy has it on.
  EXPECT_FALSE(a.copyOf(id)->getComponent<PlayerNetworkController>()->lookTarget->activeSelf());
  EXPECT_TRUE(pnc->lookTarget->activeSelf());
  ASSERT_TRUE(settle([&] { return pnc->playerTeam == "TEAM A" && glm::length(seen->transform().position() - Vec3(3, 0, 3)) < 0.5f; }));
  auto* damage = seen->getComponent<PlayerDamage>();
  auto* label = seen->getComponent<DrawPlayerName>();
  stepFor(100);
  EXPECT_FALSE(label->enabled()) << "deathmatch shows no name labels";
  EXPECT_FALSE(damage->disableDamage);
  // Only B's room is changed, and B's copy reacts by itself: label and damage lock are decided
  // locally from the mode and the two teams.
  b.room->gameMode = "TDM";
  stepFor(100);
  EXPECT_TRUE(label->enabled());
  EXPECT_TRUE(damage->disableDamage);
  // The dinosaur stays on TEAM A while B changes sides, so the same object turns from mate to
  // opponent and must lose its label and take damage again.
  b.c.s.setLocalPlayerProperties({{"TeamName", std::string("TEAM B")}});
  ASSERT_TRUE(settle([&] { return !label->enabled(); }));
  EXPECT_FALSE(damage->disableDamage);
}

TEST_F(NetPlayers, InTeamDeathmatchAKillScoresForTheKillersTeamAndTheVictimComesBack) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  peers = {&a, &b};
  // The steps of meet are spelled out here because the mode has to be changed between building the
  // towns and the first spawn; meet returns only after the dinosaurs have appeared.
  ASSERT_TRUE(enter(a.c, "CITY  7", true));
  ASSERT_TRUE(enter(b.c, "CITY  7", false));
  for (Peer* p : peers) p->buildTown();
  for (int f = 0; f < 5; ++f)  // the sessions have started; the battle is joined after 1 s
    for (Peer* p : peers) p->c.step();
  for (Peer* p : peers) p->room->gameMode = "TDM";
  ASSERT_TRUE(settle([&] { return a.player() && b.player(); }, 8000));
  EXPECT_EQ(a.player()->templateName(), protocol::kPlayerTemplate);
  // Both players start on the same side, where hits would be ignored, so B is spawned again for
  // the other team.
  b.room->SpawnPlayer("TEAM B");
  // Waits until B's copy of A has its damage lock released and knows its team. Hits sent earlier
  // would be swallowed by the lock.
  ASSERT_TRUE(settle([&] {
    return b.player() && a.copyOf(b.playerView()) && b.copyOf(a.playerView()) &&
           !b.copyOf(a.playerView())->getComponent<PlayerDamage>()->disableDamage &&
           b.copyOf(a.playerView())->getComponent<PlayerNetworkController>()->playerTeam == "TEAM A";
  }, 8000));
  const int victim = a.playerView();
  // Five hits of 25 health make 125, more than the 100 the victim starts with.
  for (int hit = 0; hit < 5; ++hit) b.copyOf(victim)->getComponent<PlayerDamage>()->TotalDamage(250.0f);
  // The point goes to Team2Score because the killer is on TEAM B, and the victim's team must
  // remain at 0.
  ASSERT_TRUE(settle([&] { return a.roomInt("Team2Score") == 1 && a.intProp(1, "Deaths") == 1; }));
  EXPECT_EQ(a.roomInt("Team1Score"), 0);
  ASSERT_TRUE(settle([&] { return a.playerView() != 0 && a.playerView() != victim; }, 8000));
  EXPECT_EQ(a.player()->templateName(), protocol::kPlayerTemplate);
}

// [SECTION] streams

// Each copy checks a stream's fields against its own components' field orders: an update
// that the server lets through (it fits some order of the vocabulary) but not this view's
// components is dropped whole.
TEST_F(NetPlayers, AStreamThatDoesNotFitTheViewsComponentsIsDropped) {
  Peer a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_NO_FATAL_FAILURE(meet({&a, &b}));
  const int view = a.playerView();
  GameObject* mine = a.player();
  ASSERT_NE(b.copyOf(view), nullptr);
  LogCapture log;
  // A's dinosaur now streams two ints, a position and a rotation (another component's order).
  auto* wrong = mine->addComponent<Mover>();
  mine->getComponent<NetworkedObject>()->observed = {wrong};
  mine->transform().setPosition(Vec3(40, 0, 40));
  ASSERT_TRUE(settle([&] { return log.contains("net: dropped a stream of view " + std::to_string(view)); }));
  EXPECT_TRUE(log.contains("its fields do not fit"));
  EXPECT_FALSE(server.saw("refused")) << "the server's check is of the vocabulary's orders only";
  stepFor(300);
  EXPECT_GT(glm::length(b.copyOf(view)->transform().position() - Vec3(40, 0, 40)), 5.0f)
      << "nothing of it moved the copy to where A's dinosaur went";
}
