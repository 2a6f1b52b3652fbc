/*
 * Drives an on-screen joystick by mouse, by key and by script, and checks how its target moves and
 * which operations fire. Each test feeds input at the start of a frame; the stick turns it into
 * axis values, then moves or turns the dino, or passes the displacement to a mover. Rider counts
 * the named operations called at the start and end of a move and by the attack button. Frames last
 * 0.1 s, so distances are speed × 0.1 × frames.
 */
#include "platform/controls/Joystick.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

using namespace stomp;

namespace {
class Rider : public Component {
  STOMP_COMPONENT(Rider)
 public:
  static void registerOperations(OperationBuilder<Rider>& ops) {
    ops.add("pohyb", &Rider::pohyb).add("pohyb2", &Rider::pohyb2).add("attack", &Rider::attack);
  }
  void pohyb() { ++starts; }
  void pohyb2() { ++ends; }
  void attack() { ++attacks; }
  int starts = 0, ends = 0, attacks = 0;
};

// Controls are created from the dino's handle, so the dino and its Rider must be declared before
// them.
struct JoystickTest : ::testing::Test {
  Runtime rt;
  GameObject* dino = rt.createObject("dino");
  Rider* rider = dino->addComponent<Rider>();
  OnScreenControls controls =
      createOnScreenControls(rt, dino->handle(), {dino->handle(), "Rider", "attack", {}});
  Joystick* stick = controls.joystick;
  JoystickTest() {
    rt.setScreenSize({1280, 720});
    // Assignment replaces the whole list of bindings, so just this one operation is called at the
    // start of a move.
    stick->onMoveStart = {{dino->handle(), "Rider", "pohyb", {}}};
    stick->onMoveEnd = {{dino->handle(), "Rider", "pohyb2", {}}};
    stick->speedVertical = 8.5f;
    stick->speedHorizontal = 90.0f;
  }
  Vec2 center() const { return stick->rect(rt.screenSize()).center(); }
  // The input callback runs in the first of the n frames only. Mouse and key state persists
  // afterwards, so a press stays held until a later call releases it.
  void frames(int n, const std::function<void(Input&)>& input = {}) {
    for (int i = 0; i < n; ++i) {
      // Opens the input frame before new events are written, so that they belong to the frame
      // about to run.
      rt.input().beginFrame();
      if (input && i == 0) input(rt.input());
      rt.frame(0.1f);
    }
  }
};
}  // namespace

TEST_F(JoystickTest, DraggingUpMovesTheTargetForwardAtTheVerticalSpeed) {
  // The press has to land on the stick to grab it; the drag follows in later frames. Screen y
  // grows downwards, so the offset of -200 points up.
  const Vec2 c = center();
  frames(1, [&](Input& in) {
    in.setMousePosition(c);
    in.setMouseButton(MouseButton::Left, true);
  });
  // Full deflection upwards (the stick's radius is 90 px), held for ten 0.1 s frames.
  frames(10, [&](Input& in) { in.setMousePosition(c + Vec2(0, -200)); });
  EXPECT_FLOAT_EQ(stick->vertical(), 1.0f);
  // Ten frames of 0.1 s at 8.5 units per second. The press frame adds nothing because the pointer
  // was at the centre.
  EXPECT_NEAR(dino->transform().position().z, 8.5f, 1e-3f);
  EXPECT_NEAR(dino->transform().position().x, 0.0f, 1e-4f);
  frames(2, [](Input& in) { in.setMouseButton(MouseButton::Left, false); });
  EXPECT_EQ(stick->vertical(), 0.0f);
  EXPECT_NEAR(dino->transform().position().z, 8.5f, 1e-3f);
}

TEST_F(JoystickTest, EachDragFiresMoveStartAndMoveEndOnce) {
  const Vec2 c = center();
  for (int drag = 0; drag < 2; ++drag) {
    frames(1, [&](Input& in) {
      in.setMousePosition(c);
      in.setMouseButton(MouseButton::Left, true);
    });
    // This is a partial deflection, 50 px long against a radius of 90.
    frames(5, [&](Input& in) { in.setMousePosition(c + Vec2(30, -40)); });
    frames(3, [](Input& in) { in.setMouseButton(MouseButton::Left, false); });
  }
  EXPECT_EQ(rider->starts, 2);
  EXPECT_EQ(rider->ends, 2);
}

TEST_F(JoystickTest, PressOutsideTheStickDoesNotGrabIt) {
  frames(3, [](Input& in) {
    in.setMousePosition({640, 100});
    in.setMouseButton(MouseButton::Left, true);
  });
  EXPECT_FALSE(stick->moving());
  EXPECT_EQ(rider->starts, 0);
}

TEST_F(JoystickTest, HorizontalAxisTurnsTheTargetThenForwardFollowsTheNewHeading) {
  stick->scriptInput({1.0f, 0.0f});
  frames(10);  // 1 s at 90 degrees per second: now facing +X
  // The second input follows without a release, so the hold is not broken between turning and
  // walking.
  stick->scriptInput({0.0f, 1.0f});
  frames(10);
  stick->scriptRelease();
  frames(1);
  EXPECT_NEAR(dino->transform().position().x, 8.5f, 1e-2f);
  EXPECT_NEAR(dino->transform().position().z, 0.0f, 1e-2f);
  // One continuous scripted hold: one start and one end, like a drag.
  EXPECT_EQ(rider->starts, 1);
  EXPECT_EQ(rider->ends, 1);
}

TEST_F(JoystickTest, MoverReceivesTheDisplacementInsteadOfTheTransform) {
  std::vector<Vec3> moves;
  stick->mover = [&](Vec3 d) { moves.push_back(d); };
  stick->speedVertical = 13.0f;  // the game writes the speed while attacking
  stick->scriptInput({0.0f, -0.5f});
  frames(2);
  ASSERT_EQ(moves.size(), 2u);
  // 13 × 0.1 × -0.5 = -0.65, with the mover called once per frame.
  EXPECT_NEAR(moves[0].z, -0.65f, 1e-4f);
  EXPECT_EQ(dino->transform().position(), Vec3(0.0f));
  EXPECT_FLOAT_EQ(stick->vertical(), -0.5f);
}

TEST_F(JoystickTest, ScriptInputIsClampedToTheUnitCircle) {
  stick->scriptInput({3.0f, 4.0f});
  frames(1);
  // The vector (3, 4) has length 5 and is scaled to (0.6, 0.8), which keeps its direction;
  // clamping each axis separately would give (1, 1).
  EXPECT_NEAR(stick->horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(stick->vertical(), 0.8f, 1e-5f);
}

TEST_F(JoystickTest, KeysDriveTheStickAndHidingItEndsTheMove) {
  frames(1, [](Input& in) { in.setKey("W", true); });
  EXPECT_FLOAT_EQ(stick->vertical(), 1.0f);
  EXPECT_EQ(rider->starts, 1);
  stick->gameObject().setActive(false);
  // No frame runs after hiding, so the end of the move is reported from the deactivation itself.
  EXPECT_EQ(rider->ends, 1);
  EXPECT_EQ(stick->vertical(), 0.0f);
}

TEST_F(JoystickTest, AttackButtonSitsBesideTheStickAndCallsItsOperation) {
  const Rect s = stick->rect(rt.screenSize());
  const Rect b = controls.attack->rect(rt.screenSize());
  EXPECT_GT(b.x, s.x + s.width);
  // Compares the bottom edges, as y grows downwards.
  EXPECT_FLOAT_EQ(b.y + b.height, s.y + s.height);
  controls.attack->press();
  EXPECT_EQ(rider->attacks, 1);
}
