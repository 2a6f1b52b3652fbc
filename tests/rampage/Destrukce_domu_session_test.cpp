// A house on a peer that joins after another peer collapsed it: the room's log replays the
// buffered calls through the real server and session, and the house ends removed.
#include <gtest/gtest.h>

#include "multiplayer/Protocol.h"
#include "platform/net/NetSession.h"
#include "platform/net/NetworkedObject.h"
#include "rampage/Destrukce_domu.h"
#include "rampage/Destrukce_domu_fixture.h"
#include "support/NetTestKit.h"

using namespace stomp;
using namespace stomp::net;
using namespace stomp::testing;

TEST_F(HouseTest, ALateJoinerReplaysTheCollapseThroughTheRoomAndEndsWithTheHouseGone) {
  TestServer server(gameProtocol());
  RawClient hitter(server.port());
  ASSERT_TRUE(hitter.hello("DINO 1") && hitter.create("CITY  5"));
  for (const char* call : {"Shake", "Shake", "HitDestroy", "KillMP"}) {
    Message m;
    m.type = MsgType::Rpc, m.view = 7, m.text = call, m.byte = static_cast<uint8_t>(Target::AllBuffered);
    hitter.send(m);
  }
  hitter.pump(50);

  rt.prefs().SetInt("single", 0);
  registerHouseEffects(rt);
  GameObject* h = makeHouse(Vec3(6, 4, 6), 100);
  auto* net = h->addComponent<NetworkedObject>();
  net->viewId = 7;  // the scene's build order gives every peer the same id
  auto* house = h->getComponent<Destrukce_domu>();
  house->networkedObject = std::shared_ptr<NetworkedObjectHandle>(std::shared_ptr<void>(), net);
  frames(1);
  const ObjectHandle handle = h->handle();

  NetSession& s = rt.service<NetSession>();
  s.setRuntime(&rt);
  s.setSchema(&gameProtocol());
  s.setServerAddress("127.0.0.1:" + std::to_string(server.port()));
  s.setNick("DINO 2");
  ASSERT_TRUE(s.connect("0.9"));
  bool joined = false;
  for (int i = 0; i < 3000 && rt.resolve(handle); ++i) {
    s.poll();
    if (!joined && s.clientState() == ClientState::ConnectedToServer) joined = s.joinRoom("CITY  5");
    rt.frame(kFrame);
    hitter.pump(1);
  }
  EXPECT_EQ(rt.resolve(handle), nullptr);
  EXPECT_EQ(s.replayedEvents(), 2u) << "the fallen house's shakes are not replayed; its collapse is";
  EXPECT_EQ(rt.prefs().GetInt("SkoreDomy"), 0) << "only the copy that finished the collapse stores points";
}
