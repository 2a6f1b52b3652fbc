#pragma once
// The on-screen joystick: a stick drawn at the lower left, dragged with the mouse or a finger
// (a game controller's left stick or W/A/S/D stand in, scripts call scriptInput). It moves its target itself:
// forward and back along the target's forward axis at speedVertical x the vertical axis, and
// turning about the vertical axis at speedHorizontal x the horizontal axis. The game reads the
// axis values and writes the speeds. Each drag fires onMoveStart once and onMoveEnd once.
#include <functional>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/gui/Widgets.h"

namespace stomp {

/// The on-screen stick: dragged (or W/A/S/D) it turns and moves its target and reports moves.
class Joystick : public Widget {
  STOMP_COMPONENT(Joystick)
 public:
  /// "scriptRelease", for scripts.
  static void registerOperations(OperationBuilder<Joystick>& ops) { ops.add("scriptRelease", &Joystick::scriptRelease); }
  /// A stick with its default look and speeds.
  Joystick();

  float speedVertical = 8.5f;      ///< units per second at full deflection
  float speedHorizontal = 120.0f;  ///< degrees per second at full deflection
  bool keyboard = true;            ///< W/A/S/D drive it while nothing else does
  /// Deflections smaller than this on an axis count as none.
  float deadZone = 0.02f;
  /// Called when a move begins.
  std::vector<WidgetBinding> onMoveStart;
  /// Called when a move ends.
  std::vector<WidgetBinding> onMoveEnd;
  /// The object it drives.
  ObjectHandle target;
  /// Applies a displacement to the target; the default moves the target's transform. Set it to
  /// the target's character controller so walls and slopes apply.
  std::function<void(Vec3 displacement)> mover;

  /// Forward deflection, -1 … 1.
  float vertical() const { return axis_.y; }
  /// Sideways deflection, -1 … 1.
  float horizontal() const { return axis_.x; }
  /// Both deflections (x sideways, y forward).
  Vec2 axis() const { return axis_; }
  /// A move is under way.
  bool moving() const { return moving_; }

  /// Holds the stick at this deflection (clamped to the unit circle) until scriptRelease,
  /// exactly as a drag would.
  void scriptInput(Vec2 value);
  /// Lets go of a scripted deflection.
  void scriptRelease();

  void update() override;
  void onDisable() override;

  std::string_view kind() const override { return "joystick"; }
  std::string shownText() const override;
  void draw(Painter& p, const Rect& r) const override;

 private:
  void setMoving(bool on);
  bool mouseDrag_ = false;
  bool script_ = false;
  Vec2 scriptValue_{0.0f};
  Vec2 axis_{0.0f};
  bool moving_ = false;
};

/// The joystick and an attack button beside it (a pad's A or right trigger presses it), on two new objects under `parent` (or at the
/// root). Both are created active; the caller binds and positions them further as it likes.
struct OnScreenControls {
  /// The stick.
  Joystick* joystick = nullptr;
  /// The attack button.
  Button* attack = nullptr;
};
/// Creates the stick, driving `target`, and the attack button, calling `attack`.
OnScreenControls createOnScreenControls(Runtime& rt, ObjectHandle target, WidgetBinding attack, GameObject* parent = nullptr);

}  // namespace stomp
