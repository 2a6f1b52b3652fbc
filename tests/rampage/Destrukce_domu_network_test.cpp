#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/Destrukce_domu_fixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// A room in miniature: each copy of the house has a handle into it; calls are kept in order,
// delivered to every copy between frames with their sender, and replayed to copies that join
// later.
class FakeRoom {
 public:
  struct Call {
    std::string sender, method;
  };
  class Handle : public NetworkedObjectHandle {
   public:
    Handle(FakeRoom* room, std::string sender) : room_(room), sender_(std::move(sender)) {}
    void rpcAllBuffered(std::string_view method, const Args& args) override {
      room_->sent.push_back(sender_ + " " + std::string(method));
      room_->pending_.push_back({sender_, std::string(method)});
      room_->buffered_.push_back({sender_, std::string(method)});
    }
    bool callSentHere() const override { return room_->delivering_.empty() || room_->delivering_ == sender_; }

   private:
    FakeRoom* room_;
    std::string sender_;
  };

  // The peer's handle comes first: the replayed calls ask it who sent them.
  std::shared_ptr<NetworkedObjectHandle> join(Destrukce_domu* copy, const std::string& peer) {
    copies_.push_back(copy);
    copy->networkedObject = std::make_shared<Handle>(this, peer);
    for (const Call& c : buffered_) run(copy, c);
    return copy->networkedObject;
  }
  // Between frames.
  void deliver() {
    auto calls = std::move(pending_);
    pending_.clear();
    for (const Call& m : calls)
      for (const Ref<Destrukce_domu>& c : copies_)
        if (c) run(c.get(), m);
  }

  std::vector<std::string> sent;  // "<peer> <method>" in sending order

 private:
  void run(Destrukce_domu* copy, const Call& c) {
    delivering_ = c.sender;
    EXPECT_EQ(copy->call(c.method), CallStatus::Ok) << c.method;
    delivering_.clear();
  }
  std::vector<Ref<Destrukce_domu>> copies_;  // a removed copy resolves to null
  std::vector<Call> pending_;
  std::vector<Call> buffered_;
  std::string delivering_;  // the sender of the call being delivered
};

class HouseOnline : public HouseTest {
 protected:
  HouseOnline() { rt.prefs().SetInt("single", 0); }
  void framesWithRoom(int n) {
    for (int i = 0; i < n; ++i) {
      rt.frame(kFrame);
      room.deliver();
    }
  }
  FakeRoom room;
};

}  // namespace

TEST_F(HouseOnline, HitsShakeCollapseAndRemovalGoThroughAllBufferedCallsInOrder) {
  standard(Vec3(6, 4, 6), 100);  // 100 hit points
  houseComp->networkedObject = room.join(houseComp, "me");
  const ObjectHandle h = house->handle();
  setUtok(2);
  bool sawKillMPBeforeDelivery = false;
  for (int i = 0; i < 600 && rt.resolve(h); ++i) {
    const size_t before = room.sent.size();
    rt.frame(kFrame);
    if (room.sent.size() > before && room.sent.back() == "me Shake") {
      // Nothing changes until the room hands the call back.
      EXPECT_NE(houseComp->state, State::HIT_SHAKE);
    }
    if (room.sent.size() > before && room.sent.back() == "me KillMP") {
      sawKillMPBeforeDelivery = rt.resolve(h) != nullptr;
      EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 400) << "points are stored on this peer before the removal call";
    }
    room.deliver();
  }
  ASSERT_EQ(rt.resolve(h), nullptr);
  EXPECT_TRUE(sawKillMPBeforeDelivery) << "the house stays until its own \"KillMP\" comes back";

  ASSERT_GE(room.sent.size(), 5u);
  const size_t n = room.sent.size();
  EXPECT_EQ(room.sent[n - 1], "me KillMP");
  EXPECT_EQ(room.sent[n - 2], "me HitDestroy");
  const size_t shakes = n - 2;
  EXPECT_GE(shakes, 3u);
  EXPECT_LE(shakes, 7u);
  for (size_t i = 0; i < shakes; ++i) EXPECT_EQ(room.sent[i], "me Shake") << i;
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 400);
}

TEST_F(HouseOnline, AnotherPeersCopyCollapsesFromTheCallsAndALateJoinerSeesTheHouseRemoved) {
  registerHouseEffects(rt);
  // The hitting peer's copy, and a copy on a peer whose dinosaur is elsewhere (its per-frame
  // step was woken by no one, so it only follows the calls).
  GameObject* mine = makeHouse(Vec3(6, 4, 6), 100, Vec3(0.0f), 0.0f, "HouseHere");
  GameObject* theirs = makeHouse(Vec3(6, 4, 6), 100, Vec3(60, 0, 0), 0.0f, "HouseThere");
  makeDino(*mine, Vec3(6, 4, 6));
  auto* a = mine->getComponent<Destrukce_domu>();
  auto* b = theirs->getComponent<Destrukce_domu>();
  a->networkedObject = room.join(a, "me");
  b->networkedObject = room.join(b, "them");
  const ObjectHandle ha = mine->handle(), hb = theirs->handle();
  setUtok(2);
  ASSERT_TRUE(runUntil(
      [&] {
        room.deliver();
        return b->state == State::HIT_DESTROY;
      },
      5.0f));
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(theirs->transform().position(), b->sourcePosition) << "a copy nobody woke does not collapse by itself";
  for (int i = 0; i < 300 && rt.resolve(ha); ++i) {
    rt.frame(kFrame);
    room.deliver();
  }
  frames(1);
  EXPECT_EQ(rt.resolve(ha), nullptr);
  EXPECT_EQ(rt.resolve(hb), nullptr) << "removed by the other peer's \"KillMP\"";
  EXPECT_EQ(room.sent.back(), "me KillMP");

  // Someone joins afterwards: the buffered calls replay on its fresh copy and remove it.
  rt.prefs().SetInt("SkoreDomy", 0);
  GameObject* late = makeHouse(Vec3(6, 4, 6), 100, Vec3(-60, 0, 0), 0.0f, "HouseLate");
  frames(1);
  auto* c = late->getComponent<Destrukce_domu>();
  c->networkedObject = room.join(c, "late");
  const ObjectHandle hc = late->handle();
  frames(1);
  EXPECT_EQ(rt.resolve(hc), nullptr);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0) << "only a copy that finished the collapse itself stores points";
}

TEST_F(HouseOnline, AShakeArrivingAfterTheCollapseBeganDoesNotStopIt) {
  standard(Vec3(6, 6, 6));
  frames(1);
  houseComp->setEnabled(true);
  EXPECT_EQ(houseComp->call("HitDestroy"), CallStatus::Ok);
  frames(1);
  ASSERT_EQ(houseComp->state, State::DESTROY);
  const ObjectHandle emitter = houseComp->destructionEmitter.get()->handle();
  EXPECT_EQ(houseComp->call("Shake"), CallStatus::Ok);
  EXPECT_EQ(houseComp->call("HitDestroy"), CallStatus::Ok);
  frames(1);
  EXPECT_EQ(houseComp->state, State::DESTROY);
  EXPECT_EQ(houseComp->destructionEmitter.get()->handle(), emitter) << "the collapse is not begun twice";
}

TEST_F(HouseOnline, WithoutANetworkedObjectTheChangesStayOnThisPeerAndItIsLoggedOnce) {
  LogCapture log;
  standard(Vec3(6, 4, 6), 150);
  const ObjectHandle h = house->handle();
  setUtok(2);
  ASSERT_TRUE(runUntil([&] { return rt.resolve(h) == nullptr; }, 8.0f));
  EXPECT_EQ(log.count("no networked object"), 1);
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 600);
}

// A house without a mesh never learnt where it stands: a shake from another peer must not
// pull it towards the origin.
TEST_F(HouseOnline, AHouseWithoutAMeshIgnoresAShakeFromAnotherPeer) {
  registerHouseEffects(rt);
  LogCapture log;
  house = rt.createObject("Shed");
  house->setTag("Rigid");
  house->transform().setPosition(Vec3(20, 3, -7));
  house->addComponent<BoxCollider>(Vec3(9, 8, 9))->isTrigger = true;
  addHouseComponent(rt, house, 100);
  houseComp = house->getComponent<Destrukce_domu>();
  dino = makeDino(*house, Vec3(6, 6, 6));
  houseComp->networkedObject = room.join(houseComp, "me");
  framesWithRoom(2);
  ASSERT_TRUE(houseComp->enabled()) << "woken by the dinosaur, so its per-frame step runs";
  EXPECT_EQ(houseComp->call("Shake"), CallStatus::Ok);
  framesWithRoom(30);
  EXPECT_EQ(house->transform().position(), Vec3(20, 3, -7));
  EXPECT_EQ(houseComp->state, State::INACTIVE);
  EXPECT_EQ(log.count("has no mesh"), 1);
}
