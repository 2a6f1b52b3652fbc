/*
 * Turns one of four inputs (mouse drag, scripted value, pad stick, keys) into a deflection, then
 * turns and moves the target with it. update picks the source each frame, stores the result in
 * axis_ and reports starts and ends through setMoving, which both update and onDisable use. draw
 * and shownText only read that state, so they show what the last update left.
 */
#include "platform/controls/Joystick.h"

#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"

namespace stomp {

namespace {
// Shorter vectors pass unchanged, keeping partial deflection; longer ones keep only their
// direction, so (3, 4) becomes (0.6, 0.8). NaN or infinity gives zero.
Vec2 clampToCircle(Vec2 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return Vec2(0.0f);
  const float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}
}  // namespace

Joystick::Joystick() {
  anchor = Anchor::BottomLeft;
  offset = {30.0f, -30.0f};
  size = {180.0f, 180.0f};
}

void Joystick::scriptInput(Vec2 value) {
  script_ = true;
  scriptValue_ = clampToCircle(value);
}

void Joystick::scriptRelease() { script_ = false; }

// Acts only on a change, so calling it every frame fires each binding list once per move. moving_
// is set first, so listeners already read the new state.
void Joystick::setMoving(bool on) {
  if (on == moving_) return;
  moving_ = on;
  callBindings(runtime(), on ? onMoveStart : onMoveEnd);
}

void Joystick::onDisable() {
  // A hidden stick lets go, so the move-end event still pairs with its start.
  mouseDrag_ = script_ = false;
  axis_ = Vec2(0.0f);
  // Being torn down with its scene: the listeners may be gone already.
  if (gameObject().destroyed()) moving_ = false;
  if (moving_) setMoving(false);
}

void Joystick::update() {
  Runtime& rt = runtime();
  const Input& in = rt.input();
  const Rect r = rect(rt.screenSize());
  const Vec2 center = r.center();
  // At least 1, so the division below stays valid for an empty rectangle.
  const float radius = std::max(1.0f, std::min(r.width, r.height) * 0.5f);
  const Vec2 m = in.mousePosition();

  if (!scriptOnly && in.getMouseButtonDown(MouseButton::Left) && glm::length(m - center) <= radius) {
    // A control of the immediate-mode pass drawn over the stick keeps the press.
    const GuiSystem* gui = rt.system<GuiSystem>();
    if (!gui || !const_cast<GuiSystem*>(gui)->gui().pointerOverControl()) mouseDrag_ = true;
  }
  // A drag ends on release, not on leaving the circle.
  if (mouseDrag_ && !in.getMouseButton(MouseButton::Left)) mouseDrag_ = false;

  Vec2 a(0.0f);
  bool held = false;
  if (mouseDrag_) {
    const Vec2 d = (m - center) / radius;
    a = clampToCircle({d.x, -d.y});  // screen y grows downwards
    held = true;
  } else if (script_) {
    a = scriptValue_;
    held = true;
  } else if (scriptOnly) {
  } else if (in.padStick() != Vec2(0.0f)) {
    a = in.padStick();  // analogue, its dead zone already applied
    held = true;
  } else if (keyboard) {
    if (in.getKey("W")) a.y += 1.0f;
    if (in.getKey("S")) a.y -= 1.0f;
    if (in.getKey("D")) a.x += 1.0f;
    if (in.getKey("A")) a.x -= 1.0f;
    // Opposite keys cancel to zero and count as not held. W with D gives (1, 1), clamped to about
    // (0.71, 0.71).
    held = a != Vec2(0.0f);
    a = clampToCircle(a);
  }
  // Applied per axis and without touching held: a drag resting at the centre still counts as a
  // move.
  if (std::abs(a.x) < deadZone) a.x = 0.0f;
  if (std::abs(a.y) < deadZone) a.y = 0.0f;
  axis_ = held ? a : Vec2(0.0f);
  setMoving(held);

  if (!held) return;
  GameObject* t = rt.resolve(target);
  if (!t) return;
  const float dt = rt.time().deltaTime;
  Transform& tr = t->transform();
  // Turning comes first, so the step below follows the new heading.
  if (axis_.x != 0.0f) tr.setRotation(angleAxis(axis_.x * speedHorizontal * dt, Vec3(0, 1, 0)) * tr.rotation());
  if (axis_.y != 0.0f) {
    const Vec3 step = tr.forward() * (axis_.y * speedVertical * dt);
    if (mover) mover(step);
    else tr.setPosition(tr.position() + step);
  }
}

std::string Joystick::shownText() const {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f %.2f", axis_.x, axis_.y);
  return buf;
}

void Joystick::draw(Painter& p, const Rect& r) const {
  if (scriptOnly) return;
  const Vec2 c = r.center();
  const float radius = std::min(r.width, r.height) * 0.5f;
  p.fillCircle(c, radius, {0.1f, 0.1f, 0.12f, 0.45f});
  p.fillCircle(c, radius * 0.92f, {0.3f, 0.3f, 0.35f, 0.35f});
  // The offset of 0.6 plus the knob's 0.38 makes 0.98 of the radius, so the knob stays inside the
  // disc.
  const Vec2 knob = c + Vec2(axis_.x, -axis_.y) * (radius * 0.6f);
  p.fillCircle(knob, radius * 0.38f, {0.95f, 0.95f, 0.95f, moving_ ? 0.9f : 0.6f});
}

// The button's place is computed once from the stick's defaults (x = 30 + 180 + 30 = 240); moving
// the stick later leaves the button behind.
OnScreenControls createOnScreenControls(Runtime& rt, ObjectHandle target, WidgetBinding attack, GameObject* parent) {
  OnScreenControls out;
  GameObject* stick = rt.createObject("Joystick", parent);
  out.joystick = stick->addComponent<Joystick>();
  out.joystick->target = target;
  GameObject* button = rt.createObject("AttackButton", parent);
  out.attack = button->addComponent<Button>();
  out.attack->text = "ATTACK";
  out.attack->anchor = Anchor::BottomLeft;
  out.attack->size = {120.0f, 120.0f};
  // Beside the stick, bottoms aligned.
  out.attack->offset = {out.joystick->offset.x + out.joystick->size.x + 30.0f, out.joystick->offset.y};
  out.attack->onClick.push_back(std::move(attack));
  out.attack->padShortcuts = {PadButton::A, PadButton::RightTrigger};
  return out;
}

}  // namespace stomp
