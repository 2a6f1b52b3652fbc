// While a remote call runs, the session names the sender the server stamped on it, and the
// networked object tells whether that was this peer; a replayed buffered call keeps its sender.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "multiplayer/Protocol.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "support/NetCopy.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// Notes, for each "Shake" it runs, the session's sender and whether the handle says "here".
class SenderNoter : public Component {
  STOMP_COMPONENT(SenderNoter)
 public:
  static void registerOperations(OperationBuilder<SenderNoter>& ops) { ops.addRemote("Shake", &SenderNoter::Shake); }
  void Shake() {
    senders.push_back(runtime().service<NetSession>().callSender());
    here.push_back(handle->callSentHere());
  }
  std::shared_ptr<NetworkedObjectHandle> handle;
  std::vector<int> senders;
  std::vector<bool> here;
};

SenderNoter* buildView(Copy& c) {
  GameObject* o = c.rt.createObject("House");
  auto* noter = o->addComponent<SenderNoter>();
  auto* view = o->addComponent<NetworkedObject>();
  view->viewId = 7;
  noter->handle = handleOf(*view);
  return noter;
}

}  // namespace

TEST(CallSender, EachCopyLearnsWhoSentTheCallAndALateJoinerLearnsTheFirstSender) {
  TestServer server(gameProtocol());
  ASSERT_TRUE(server.started);
  Copy a(server.port(), "DINO 1"), b(server.port(), "DINO 2");
  ASSERT_TRUE(enter(a, "CITY  3", true));
  ASSERT_TRUE(enter(b, "CITY  3", false));
  SenderNoter* onA = buildView(a);
  SenderNoter* onB = buildView(b);
  until({&a, &b}, [] { return false; }, 50);  // both views attached
  const int actorA = a.s.localPlayer().actorNumber, actorB = b.s.localPlayer().actorNumber;
  ASSERT_NE(actorA, actorB);

  onB->handle->rpcAllBuffered("Shake");
  ASSERT_TRUE(until({&a, &b}, [&] { return onA->senders.size() == 1 && onB->senders.size() == 1; }));
  onA->handle->rpcAllBuffered("Shake");
  ASSERT_TRUE(until({&a, &b}, [&] { return onA->senders.size() == 2 && onB->senders.size() == 2; }));
  EXPECT_EQ(onA->senders, (std::vector<int>{actorB, actorA}));
  EXPECT_EQ(onB->senders, (std::vector<int>{actorB, actorA}));
  EXPECT_EQ(onA->here, (std::vector<bool>{false, true}));
  EXPECT_EQ(onB->here, (std::vector<bool>{true, false}));
  EXPECT_EQ(a.s.callSender(), 0) << "no call is running";
  EXPECT_TRUE(onA->handle->callSentHere()) << "a change made here directly";

  Copy c(server.port(), "DINO 3");
  ASSERT_TRUE(enter(c, "CITY  3", false));
  SenderNoter* onC = buildView(c);
  ASSERT_TRUE(until({&a, &b, &c}, [&] { return onC->senders.size() == 2; }));
  EXPECT_EQ(onC->senders, (std::vector<int>{actorB, actorA}));
  EXPECT_EQ(onC->here, (std::vector<bool>{false, false}));
}
