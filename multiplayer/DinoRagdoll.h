#pragma once
// What is left of a dinosaur that died online. On the victim's own peer ("RespawnAfter") it
// brings the player back after kRespawnSeconds, in whatever team the player is in, deathmatch
// or team deathmatch alike; on the other peers ("clearCamera") it only lies there a while.
#include "platform/core/Component.h"

namespace stomp {

class DinoRagdoll : public Component {
  STOMP_COMPONENT(DinoRagdoll)
 public:
  static void registerOperations(OperationBuilder<DinoRagdoll>& ops);
  static constexpr float kRespawnSeconds = 3.0f;
  static constexpr float kLingerSeconds = 6.0f;

  void RespawnAfter();
  void clearCamera();
  void respawn();
};

}  // namespace stomp
