#pragma once
// Keyboard, mouse, named axes and touch for one frame. The window (SDL events) and the
// headless script drive the same state. Key names are SDL key names ("W", "Space",
// "Left Shift", "Escape"), compared without regard to case.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Math.h"

namespace stomp {

/// A mouse button.
enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

/// Buttons of a game controller, as laid out on the common pads; the right trigger counts as
/// a button once pressed past half way.
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, RightTrigger, Count };

/// One finger on the screen.
struct Touch {
  /// Stays the same from the touch's start to its end.
  int fingerId = 0;
  /// Screen pixels, origin at the top left.
  Vec2 position{0.0f};
  /// Movement since the last frame.
  Vec2 deltaPosition{0.0f};
  /// Where the touch is in its life this frame.
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

/// The frame's keyboard, mouse, pad and touch state, held and edge-triggered (rt.input()).
class Input {
 public:
  /// Called by the runtime at the start of a frame: clears this-frame edges and deltas.
  void beginFrame();

  /// Presses or releases a key by its SDL name ("W", "Space", "Escape").
  void setKey(std::string_view name, bool down);
  /// The key is held.
  bool getKey(std::string_view name) const;
  /// The key went down this frame.
  bool getKeyDown(std::string_view name) const;
  /// The key went up this frame.
  bool getKeyUp(std::string_view name) const;
  /// Some key went down this frame.
  bool anyKeyDown() const { return !pressed_.empty(); }
  /// The back key (Escape, or a pad's Start) went down this frame.
  bool backKeyDown() const { return getKeyDown("Escape"); }

  /// Presses or releases a mouse button.
  void setMouseButton(MouseButton b, bool down);
  /// The button is held.
  bool getMouseButton(MouseButton b) const { return mouseHeld_[idx(b)]; }
  /// The button went down this frame.
  bool getMouseButtonDown(MouseButton b) const { return mouseDown_[idx(b)]; }
  /// The button went up this frame.
  bool getMouseButtonUp(MouseButton b) const { return mouseUp_[idx(b)]; }
  /// Screen pixels, origin at the top left.
  void setMousePosition(const Vec2& p);
  /// Screen pixels, origin at the top left.
  const Vec2& mousePosition() const { return mouse_; }
  /// Movement since the last frame, in pixels.
  const Vec2& mouseDelta() const { return mouseDelta_; }
  /// Adds wheel clicks for "Mouse ScrollWheel".
  void addWheel(float w) { wheel_ += w; }

  /// "Horizontal", "Vertical" (keys A/D, W/S and arrows), "Mouse X", "Mouse Y",
  /// "Mouse ScrollWheel". A value set by setAxis overrides the derived one until cleared.
  float getAxis(std::string_view name) const;
  /// Overrides an axis until clearAxis.
  void setAxis(std::string_view name, float value);
  /// Lets an axis be derived from keys and mouse again.
  void clearAxis(std::string_view name);

  /// Game controllers, all connected pads merged (Gamepads feeds them from SDL). Start also
  /// presses Escape and the left stick past half way W/A/S/D, so a pad works wherever the
  /// keyboard does; the stick itself is analogue (x right, y up, within the unit circle).
  void setPadButton(PadButton b, bool down);
  /// The pad button is held.
  bool getPadButton(PadButton b) const { return padHeld_[pidx(b)]; }
  /// The pad button went down this frame.
  bool getPadButtonDown(PadButton b) const { return padDown_[pidx(b)]; }
  /// The pad button went up this frame.
  bool getPadButtonUp(PadButton b) const { return padUp_[pidx(b)]; }
  /// Sets the merged left stick (x right, y up).
  void setPadStick(Vec2 v);
  /// The merged left stick.
  Vec2 padStick() const { return padStick_; }
  /// How many pads are connected (Gamepads sets it).
  void setPadsConnected(int n) { pads_ = n; }
  /// How many pads are connected.
  int padsConnected() const { return pads_; }

  /// Touches; on desktop the left mouse button stands in for one finger.
  int touchCount() const;
  /// Touch `i` (0 … touchCount() - 1).
  Touch touch(int i) const;

 private:
  static int idx(MouseButton b) { return static_cast<int>(b); }
  static int pidx(PadButton b) { return static_cast<int>(b); }
  static constexpr int kPadButtons = static_cast<int>(PadButton::Count);
  bool padHeld_[kPadButtons] = {}, padDown_[kPadButtons] = {}, padUp_[kPadButtons] = {};
  Vec2 padStick_{0.0f};
  int pads_ = 0;
  static std::string norm(std::string_view name);
  std::unordered_set<std::string> held_, pressed_, released_;
  bool mouseHeld_[3] = {}, mouseDown_[3] = {}, mouseUp_[3] = {};
  Vec2 mouse_{0.0f}, mouseDelta_{0.0f};
  float wheel_ = 0.0f;
  std::unordered_map<std::string, float> axisOverride_;
};

}  // namespace stomp
