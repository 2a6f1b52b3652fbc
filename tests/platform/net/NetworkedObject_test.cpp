#include "platform/net/NetworkedObject.h"

#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/net/NetSession.h"

using namespace stomp;

namespace {

class Plain : public Component {
  STOMP_COMPONENT(Plain)
};

// No class declaration of its own: it shares Plain's name and tables, and only it streams.
class PlainThatStreams : public Plain, public NetStreamed {
 public:
  void onSerializeView(NetStream&) override {}
};

class Streamer : public Component, public NetStreamed {
  STOMP_COMPONENT(Streamer)
 public:
  void onSerializeView(NetStream&) override {}
};

}  // namespace

// Which components stream is learnt per class, so an object asked after another of a
// related class must still get exactly its own, in component order.
TEST(NetworkedObject, StreamedListsEachObjectsOwnStreamingComponentsInOrder) {
  Runtime rt;
  GameObject* house = rt.createObject("house");
  house->addComponent<Plain>();
  NetworkedObject* houseView = house->addComponent<NetworkedObject>();

  GameObject* dino = rt.createObject("dino");
  auto* first = dino->addComponent<Streamer>();
  dino->addComponent<Plain>();
  NetworkedObject* dinoView = dino->addComponent<NetworkedObject>();
  auto* second = dino->addComponent<PlainThatStreams>();

  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(houseView->streamed().empty()) << "round " << round;
    EXPECT_EQ(dinoView->streamed(), (std::vector<NetStreamed*>{first, second})) << "round " << round;
  }
  // A list the builder gave wins, in its order.
  dinoView->observed = {second, first};
  EXPECT_EQ(dinoView->streamed(), (std::vector<NetStreamed*>{second, first}));
}
