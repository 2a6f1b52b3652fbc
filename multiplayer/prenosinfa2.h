#pragma once
// Publishes a dinosaur's banked score: the controller hands its total to `prenos`, which
// sends "doSkore" to every copy; the owner's copy alone, and only for its own player, writes
// it into the player's "Kills", which the scoreboard shows as "SCORE: N".
#include "platform/core/Component.h"
#include "platform/net/NetSession.h"

namespace stomp {

class prenosinfa2 : public Component, public NetStreamed {
  STOMP_COMPONENT(prenosinfa2)
 public:
  static void registerOperations(OperationBuilder<prenosinfa2>& ops);

  void prenos(int score);
  void doSkore(int score, PlayerRef sender);
  void onSerializeView(NetStream&) override {}  // the stream carries nothing of its own
};

}  // namespace stomp
