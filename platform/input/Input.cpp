/*
 * Turns key, mouse and pad events into state a frame can query: what is held, and what went down
 * or up since the last beginFrame(). Edges are recorded only when the held state really changes,
 * so repeated events add nothing. The pad setters also go through setKey(), which lets code that
 * reads only keys see a pad. beginFrame() has to run before a frame's events are fed in, since it
 * wipes edges and deltas.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace stomp {

std::string Input::norm(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

void Input::beginFrame() {
  pressed_.clear();
  released_.clear();
  for (int i = 0; i < 3; ++i) mouseDown_[i] = mouseUp_[i] = false;
  mouseDelta_ = Vec2(0.0f);
  wheel_ = 0.0f;
  for (int i = 0; i < kPadButtons; ++i) padDown_[i] = padUp_[i] = false;
}

void Input::setPadButton(PadButton b, bool down) {
  const int i = pidx(b);
  // Count and values outside the enum stop here, before they can index the arrays.
  if (i < 0 || i >= kPadButtons) return;
  if (down && !padHeld_[i]) padDown_[i] = true;
  if (!down && padHeld_[i]) padUp_[i] = true;
  // Start and B are the pad's Escape (pause, back): held while either is.
  const auto escapeHeld = [&] { return padHeld_[pidx(PadButton::Start)] || padHeld_[pidx(PadButton::B)]; };
  // Taken before padHeld_ changes: with Start held, pressing B leaves Escape as it was, and
  // releasing one of the two keeps it down.
  const bool escapeBefore = escapeHeld();
  padHeld_[i] = down;
  if (escapeHeld() != escapeBefore) setKey("Escape", escapeHeld());
}

void Input::setPadStick(Vec2 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = Vec2(0.0f);
  if (glm::length(v) > 1.0f) v = glm::normalize(v);
  // Past half way the stick holds the keys too, for what reads only the keyboard.
  const auto key = [&](const char* name, bool now, bool before) {
    if (now != before) setKey(name, now);
  };
  key("W", v.y > 0.5f, padStick_.y > 0.5f);
  key("S", v.y < -0.5f, padStick_.y < -0.5f);
  key("D", v.x > 0.5f, padStick_.x > 0.5f);
  key("A", v.x < -0.5f, padStick_.x < -0.5f);
  // Stored last, because the key calls above compare the new stick with the old one to find
  // crossings of 0.5.
  padStick_ = v;
}

void Input::setKey(std::string_view name, bool down) {
  const std::string k = norm(name);
  const bool was = held_.count(k) != 0;
  if (down && !was) {
    held_.insert(k);
    pressed_.insert(k);
  } else if (!down && was) {
    held_.erase(k);
    released_.insert(k);
  }
}

bool Input::getKey(std::string_view name) const { return held_.count(norm(name)) != 0; }
bool Input::getKeyDown(std::string_view name) const { return pressed_.count(norm(name)) != 0; }
bool Input::getKeyUp(std::string_view name) const { return released_.count(norm(name)) != 0; }

void Input::setMouseButton(MouseButton b, bool down) {
  const int i = idx(b);
  if (down && !mouseHeld_[i]) mouseDown_[i] = true;
  if (!down && mouseHeld_[i]) mouseUp_[i] = true;
  mouseHeld_[i] = down;
}

void Input::setMousePosition(const Vec2& p) {
  // Adds up over the frame: moves from x 10 to 13 to 18 give a delta of 8.
  mouseDelta_ += p - mouse_;
  mouse_ = p;
}

float Input::getAxis(std::string_view name) const {
  // Overrides match the exact name, case included, unlike keys.
  if (auto it = axisOverride_.find(std::string(name)); it != axisOverride_.end()) return it->second;
  auto keyAxis = [&](const char* pos1, const char* pos2, const char* neg1, const char* neg2) {
    float v = 0.0f;
    if (getKey(pos1) || getKey(pos2)) v += 1.0f;
    if (getKey(neg1) || getKey(neg2)) v -= 1.0f;
    return v;
  };
  // The stick's analogue value wins when it reaches further than the keys.
  const auto withStick = [](float keys, float stick) { return std::abs(stick) > std::abs(keys) ? stick : keys; };
  if (name == "Horizontal") return withStick(keyAxis("D", "Right", "A", "Left"), padStick_.x);
  if (name == "Vertical") return withStick(keyAxis("W", "Up", "S", "Down"), padStick_.y);
  if (name == "Mouse X") return mouseDelta_.x * 0.1f;
  // Screen y grows downwards, so moving up 10 pixels (delta -10) gives 1.0.
  if (name == "Mouse Y") return -mouseDelta_.y * 0.1f;
  if (name == "Mouse ScrollWheel") return wheel_ * 0.1f;
  return 0.0f;
}

void Input::setAxis(std::string_view name, float value) { axisOverride_[std::string(name)] = value; }
void Input::clearAxis(std::string_view name) { axisOverride_.erase(std::string(name)); }

// The release frame still counts as a touch, so a caller can see its Ended phase.
int Input::touchCount() const { return (mouseHeld_[0] || mouseUp_[0]) ? 1 : 0; }

Touch Input::touch(int i) const {
  Touch t;
  t.position = mouse_;
  t.deltaPosition = mouseDelta_;
  // Began wins when press and release fall in one frame.
  if (mouseDown_[0]) t.phase = Touch::Phase::Began;
  else if (mouseUp_[0]) t.phase = Touch::Phase::Ended;
  else if (mouseDelta_ != Vec2(0.0f)) t.phase = Touch::Phase::Moved;
  else t.phase = Touch::Phase::Stationary;
  return t;
}

}  // namespace stomp
