/*
 * Draws on-screen controls and turns their state changes into calls on other components. A widget
 * adds itself to its runtime's registry on waking and removes itself when destroyed. Drawing and
 * pointer handling work inside a rectangle passed in, which rect derives from the anchor, offset,
 * size and object position. Slider and toggle setters store the new state first and then run their
 * bindings; each binding looks up its object, component and operation afresh on every call, so
 * nothing found earlier is kept.
 */
#include "platform/gui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiTextures.h"
#include "platform/render/Registry.h"

namespace stomp {

// [SECTION] bindings

CallStatus callBinding(Runtime& rt, const WidgetBinding& b, const Value& value) {
  const std::string what = b.component + "." + b.operation;
  GameObject* obj = rt.resolve(b.target);
  if (!obj) {
    Log::error("widget binding " + what + ": the target object is gone or was never set");
    return CallStatus::NoReceiver;
  }
  Component* c = obj->getComponent(b.component);
  if (!c) {
    Log::error("widget binding " + what + ": object \"" + obj->name() + "\" has no component " + b.component);
    return CallStatus::NoReceiver;
  }
  const Operation* op = c->operations().find(b.operation);
  if (!op) {
    Log::error("widget binding " + what + ": " + b.component + " has no operation " + b.operation);
    return CallStatus::NoSuchOperation;
  }
  Args args = b.args;
  // With one bound argument, a two-parameter operation gets the value as its second, while a
  // one-parameter operation gets the bound argument alone. A button passes no value, so its type
  // is None and nothing is appended.
  if (op->params.size() == args.size() + 1 && typeOf(value) != ValueType::None) args.push_back(value);
  const CallStatus st = c->operations().call(*c, b.operation, args);
  if (st != CallStatus::Ok)
    Log::error("widget binding " + what + " on \"" + obj->name() + "\" failed: " + std::string(toString(st)));
  return st;
}

void callBindings(Runtime& rt, const std::vector<WidgetBinding>& list, const Value& value) {
  // A handler may edit the list (rebinding a button from its own click), so walk a copy.
  const std::vector<WidgetBinding> copy = list;
  // The status is dropped here: callBinding has already logged a failure, and one failing binding
  // does not keep the later ones from running.
  for (const auto& b : copy) callBinding(rt, b, value);
}

// [SECTION] layout

Vec2 anchorFraction(Anchor a) {
  switch (a) {
    case Anchor::TopLeft: return {0.0f, 0.0f};
    case Anchor::Top: return {0.5f, 0.0f};
    case Anchor::TopRight: return {1.0f, 0.0f};
    case Anchor::Left: return {0.0f, 0.5f};
    case Anchor::Center: return {0.5f, 0.5f};
    case Anchor::Right: return {1.0f, 0.5f};
    case Anchor::BottomLeft: return {0.0f, 1.0f};
    case Anchor::Bottom: return {0.5f, 1.0f};
    case Anchor::BottomRight: return {1.0f, 1.0f};
  }
  return {0.0f, 0.0f};
}

Widget::~Widget() { Registry<Widget>::of(runtime()).remove(this); }

void Widget::awake() { Registry<Widget>::of(runtime()).add(this); }

Rect Widget::rect(Vec2 screen) const {
  const Vec2 f = anchorFraction(anchor);
  // The object's position shifts the widget in pixels (x right, y down), so a clip player can
  // slide a panel by animating its object.
  const Vec3 moved = transform().position();
  // The fraction picks a point on the screen and the same point on the widget, and the two are
  // laid together. BottomRight on an 800 by 600 screen, size 100 by 30, offset (-10, -10), object
  // at the origin: x = 800 - 10 - 100 = 690, y = 600 - 10 - 30 = 560.
  const Vec2 pos = f * screen + offset - f * size + Vec2(moved.x, moved.y);
  return {pos.x, pos.y, size.x, size.y};
}

namespace {
Vec4 faded(Vec4 c, bool on) { return on ? c : Vec4(c.r, c.g, c.b, c.a * 0.5f); }
std::string percent(float v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f%%", std::clamp(v, 0.0f, 1.0f) * 100.0f);
  return buf;
}
}  // namespace

// [SECTION] drawing

void Label::draw(Painter& p, const Rect& r) const {
  TextStyle s;
  s.font = font;
  s.size = fontSize;
  s.color = color;
  s.align = alignment;
  p.text(r, text, s);
}

const Image* Sprite::resolvedImage() const {
  if (image && image->valid()) return image.get();
  if (!textureName.empty()) return GuiTextures::find(textureName);
  return nullptr;
}

void Sprite::draw(Painter& p, const Rect& r) const {
  const float fill = std::clamp(fillAmount, 0.0f, 1.0f);
  if (fill <= 0.0f) return;
  const Image* img = resolvedImage();
  if (fillMethod == FillMethod::Radial360) {
    p.radialFill(r, img, color, fill);
    return;
  }
  // Horizontal fill grows from the left edge and crops the image rather than squeezing it.
  p.image({r.x, r.y, r.width * fill, r.height}, img, color, {0.0f, 0.0f, fill, 1.0f});
}

std::string ProgressBar::shownText() const { return percent(value); }

void ProgressBar::draw(Painter& p, const Rect& r) const {
  p.fillRect(r, backColor, 3.0f);
  const float v = std::clamp(value, 0.0f, 1.0f);
  if (v > 0.0f) p.fillRect({r.x, r.y, r.width * v, r.height}, fillColor, 3.0f);
}

// [SECTION] slider

float Slider::snap(float v) const {
  // This must come before the clamp, because NaN passes through std::clamp unchanged. Infinity
  // also becomes 0 here, not 1.
  if (!std::isfinite(v)) v = 0.0f;
  v = std::clamp(v, 0.0f, 1.0f);
  if (numberOfSteps >= 2) {
    // n steps have n - 1 gaps between them. With 5 steps, 0.6 * 4 = 2.4 rounds to 2, and 2 / 4
    // gives 0.5.
    const float n = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * n) / n;
  }
  return v;
}

void Slider::setValueWithoutNotify(float v) { value_ = snap(v); }

void Slider::setValue(float v) {
  const float s = snap(v);
  // The snapped values are compared, so a drag within one step fires nothing, and a handler that
  // sets the same value again does not start another round.
  if (s == value_) return;
  value_ = s;
  callBindings(runtime(), onValueChanged, Value(value_));
}

std::string Slider::shownText() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.3g", value_);
  return buf;
}

void Slider::pointerDrag(Vec2 pos, const Rect& r) {
  if (r.width <= 0.0f) return;
  // A pointer left or right of the rectangle gives a value below 0 or above 1, which snap clamps,
  // so a drag may run past the ends.
  setValue((pos.x - r.x) / r.width);
}

void Slider::draw(Painter& p, const Rect& r) const {
  const Rect track{r.x, r.y + r.height * 0.35f, r.width, r.height * 0.3f};
  p.fillRect(track, faded(backColor, interactable), 2.0f);
  p.fillRect({track.x, track.y, track.width * value_, track.height}, faded(fillColor, interactable), 2.0f);
  // The knob is centred on the end of the filled part, so at 0 and 1 it reaches past the
  // rectangle's side by 0.45 of its height.
  p.fillCircle({r.x + r.width * value_, r.y + r.height * 0.5f}, r.height * 0.45f, faded(Vec4(1.0f), interactable));
}

// [SECTION] toggle

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  callBindings(runtime(), onValueChanged, Value(isOn_));
}

void Toggle::draw(Painter& p, const Rect& r) const {
  const float box = std::min(r.height, 24.0f);
  // Centres the box vertically: in a row 40 high the box is 24, so it starts (40 - 24) * 0.5 = 8
  // below the top.
  const Rect b{r.x, r.y + (r.height - box) * 0.5f, box, box};
  p.fillRect(b, faded(Vec4(0.1f, 0.1f, 0.1f, 0.8f), interactable), 3.0f);
  p.strokeRect(b, faded(color, interactable), 2.0f);
  if (isOn_) p.fillRect({b.x + 5, b.y + 5, b.width - 10, b.height - 10}, faded(color, interactable), 2.0f);
  TextStyle s;
  s.color = faded(color, interactable);
  s.align = TextAlign::MiddleLeft;
  p.text({r.x + box + 6.0f, r.y, r.width - box - 6.0f, r.height}, text, s);
}

// [SECTION] button

void Button::press() {
  // The check sits here because presses arrive both from pointerUp and through the registered
  // "press" operation.
  if (!interactable || !visible()) {
    Log::warning("button \"" + text + "\" pressed while " + (interactable ? "hidden" : "not interactable") + "; ignored");
    return;
  }
  callBindings(runtime(), onClick);
  if (onClickCallback) onClickCallback();
}

void Button::draw(Painter& p, const Rect& r) const {
  if (image && image->valid()) p.image(r, image.get(), faded(color, interactable), {0, 0, 1, 1});
  else p.fillRect(r, faded(color, interactable), 6.0f);
  TextStyle s;
  s.size = fontSize;
  s.color = faded(textColor, interactable);
  s.align = TextAlign::MiddleCenter;
  p.text(r, text, s);
}

}  // namespace stomp
