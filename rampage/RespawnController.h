#pragma once
// Drops its object at a random point above a ground rectangle when the scene starts and
// whenever it touches the respawn collider (a volume below the town that catches fallers).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace stomp {

class Collider;

class RespawnController : public Component {
  STOMP_COMPONENT(RespawnController)
 public:
  static void registerOperations(OperationBuilder<RespawnController>& ops) {
    ops.add("Respawn", &RespawnController::Respawn);
  }
  float StartingMinHeight = 20.0f;
  float StartingMaxHeight = 40.0f;
  Vec4 StartingRange{-5.0f, -5.0f, 10.0f, 10.0f};  // x, y, width, height; y maps to world z
  Ref<Collider> RespawnCollider;

  void start() override { Respawn(); }
  void onCollisionEnter(Collision& c) override;
  void onTriggerEnter(Collider& other) override;
  void Respawn();
};

}  // namespace stomp
