// The joystick driving a real character controller, as the towns wire it.
#include <gtest/gtest.h>

#include "platform/controls/Joystick.h"
#include "platform/core/Ref.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"

using namespace stomp;

namespace {

// Counts calls that arrive by operation name, which is how the joystick's bindings below reach it.
class Counter : public Component {
  STOMP_COMPONENT(Counter)
 public:
  static void registerOperations(OperationBuilder<Counter>& ops) {
    ops.add("started", &Counter::started).add("ended", &Counter::ended);
  }
  void started() { ++starts; }
  void ended() { ++ends; }
  int starts = 0, ends = 0;
};

}  // namespace

TEST(JoystickWithCharacterController, DraggingWalksItForwardUntilAWallStopsIt) {
  Runtime rt;
  rt.addSystem<PhysicsSystem>();
  GameObject* floor = rt.createObject("Ground");
  // The box is 1 high and centred at y = -0.5, so its top, the walking surface, lies at y = 0.
  floor->addComponent<BoxCollider>(Vec3(100, 1, 100), Vec3(0, -0.5f, 0));
  GameObject* wall = rt.createObject("Wall");
  wall->transform().setPosition(Vec3(0, 2, 10));
  wall->addComponent<BoxCollider>(Vec3(20, 4, 1));
  GameObject* dino = rt.createObject("Dino");
  dino->transform().setPosition(Vec3(0, 0.05f, 0));
  // A height of 3 with the centre at 1.5 puts the object's origin at the feet.
  auto* cc = dino->addComponent<CharacterController>(0.8f, 3.0f, Vec3(0, 1.5f, 0));
  auto* counter = dino->addComponent<Counter>();
  auto* stick = rt.createObject("Stick")->addComponent<Joystick>();
  stick->target = dino->handle();
  // A Ref gives null once the component is destroyed, so the callback, which the stick keeps, can
  // test it before each move.
  Ref<CharacterController> mover = cc;
  // With a mover set, the stick hands over its displacement instead of writing the transform, so
  // the wall can stop the walk.
  stick->mover = [mover](Vec3 d) {
    if (CharacterController* c = mover.get()) c->move(d);
  };
  stick->onMoveStart.push_back(WidgetBinding{dino->handle(), "Counter", "started", {}});
  stick->onMoveEnd.push_back(WidgetBinding{dino->handle(), "Counter", "ended", {}});

  rt.frame(1.0f / 60.0f);
  stick->scriptInput(Vec2(0, 1));
  for (int i = 0; i < 30; ++i) rt.frame(1.0f / 60.0f);
  const float z = dino->transform().position().z;
  EXPECT_NEAR(z, 8.5f * 0.5f, 0.6f);  // half a second at 8.5 units per second
  // Two more seconds would add 17 units if nothing were in the way, far beyond the wall at z = 10.
  for (int i = 0; i < 120; ++i) rt.frame(1.0f / 60.0f);
  // The wall's near face is at z = 9.5; the capsule's radius keeps it short of that.
  EXPECT_LT(dino->transform().position().z, 9.5f - 0.7f);
  EXPECT_GT(dino->transform().position().z, 7.5f);
  stick->scriptRelease();
  rt.frame(1.0f / 60.0f);
  // The stick was held for 150 frames, part of them against the wall, and that still counts as a
  // single move.
  EXPECT_EQ(counter->starts, 1);
  EXPECT_EQ(counter->ends, 1);
}
