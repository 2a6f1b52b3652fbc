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

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

/// Buttons of a game controller, as laid out on the common pads; the right trigger counts as
/// a button once pressed past half way.
enum class PadButton { A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight, RightTrigger, Count };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  /// Called by the runtime at the start of a frame: clears this-frame edges and deltas.
  void beginFrame();

  void setKey(std::string_view name, bool down);
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  bool anyKeyDown() const { return !pressed_.empty(); }
  bool backKeyDown() const { return getKeyDown("Escape"); }

  void setMouseButton(MouseButton b, bool down);
  bool getMouseButton(MouseButton b) const { return mouseHeld_[idx(b)]; }
  bool getMouseButtonDown(MouseButton b) const { return mouseDown_[idx(b)]; }
  bool getMouseButtonUp(MouseButton b) const { return mouseUp_[idx(b)]; }
  /// Screen pixels, origin at the top left.
  void setMousePosition(const Vec2& p);
  const Vec2& mousePosition() const { return mouse_; }
  const Vec2& mouseDelta() const { return mouseDelta_; }
  void addWheel(float w) { wheel_ += w; }

  /// "Horizontal", "Vertical" (keys A/D, W/S and arrows), "Mouse X", "Mouse Y",
  /// "Mouse ScrollWheel". A value set by setAxis overrides the derived one until cleared.
  float getAxis(std::string_view name) const;
  void setAxis(std::string_view name, float value);
  void clearAxis(std::string_view name);

  /// Game controllers, all connected pads merged (Gamepads feeds them from SDL). Start also
  /// presses Escape and the left stick past half way W/A/S/D, so a pad works wherever the
  /// keyboard does; the stick itself is analogue (x right, y up, within the unit circle).
  void setPadButton(PadButton b, bool down);
  bool getPadButton(PadButton b) const { return padHeld_[pidx(b)]; }
  bool getPadButtonDown(PadButton b) const { return padDown_[pidx(b)]; }
  bool getPadButtonUp(PadButton b) const { return padUp_[pidx(b)]; }
  void setPadStick(Vec2 v);
  Vec2 padStick() const { return padStick_; }
  void setPadsConnected(int n) { pads_ = n; }
  int padsConnected() const { return pads_; }

  /// Touches; on desktop the left mouse button stands in for one finger.
  int touchCount() const;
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
