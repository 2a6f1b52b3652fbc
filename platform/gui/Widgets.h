#pragma once
// Retained screen-space widgets living on scene objects: labels, sprites with a fill amount,
// progress bars, sliders, toggles and buttons. A widget is pinned to a screen anchor so the HUD
// fits any window size, is shown while its object is active and the component enabled, and
// reports changes and presses through bindings to named operations of other components.
// GuiSystem draws them and feeds them the mouse; the script's click goes through it too.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Operations.h"
#include "platform/core/Value.h"
#include "platform/gui/GuiTypes.h"
#include "platform/input/Input.h"

namespace stomp {

class Runtime;

/// "Call operation `operation` of the component named `component` on object `target`."
struct WidgetBinding {
  /// The object whose component is called.
  ObjectHandle target;
  /// The component's class name ("kozaskript").
  std::string component;
  /// The operation's name ("attack").
  std::string operation;
  /// Arguments given with the binding.
  Args args;
};

/// Calls the binding through the target's operation table. When the operation takes exactly
/// one parameter more than the binding's own args, `value` (a slider's float, a toggle's bool)
/// is passed last; otherwise the binding's args alone. A missing target, component or
/// operation is logged as an error and nothing is called.
CallStatus callBinding(Runtime& rt, const WidgetBinding& b, const Value& value = {});
/// Calls each binding in turn (on a copy, so a handler may change the list).
void callBindings(Runtime& rt, const std::vector<WidgetBinding>& list, const Value& value = {});

/// Base of the retained widgets: a screen rectangle pinned to an anchor, drawn in the GUI pass.
class Widget : public Component {
 public:
  // Widgets join the GUI's registry when they wake and leave when freed, so the GUI pass
  // walks widgets only; a subclass overriding awake must call Widget::awake.
  ~Widget() override;
  void awake() override;

  /// The screen point it is pinned to.
  Anchor anchor = Anchor::TopLeft;
  Vec2 offset{0.0f};        ///< pixels from the anchor, y down
  /// Width and height in pixels.
  Vec2 size{100.0f, 30.0f};
  int order = 0;            ///< widgets draw in ascending order, later ones on top

  /// Screen rectangle on a screen of this size.
  Rect rect(Vec2 screen) const;
  /// Drawn and reachable: active and enabled.
  bool visible() const { return isActiveAndEnabled(); }

  /// Short kind name for the dump ("label", "button" ...) and the text the widget shows.
  virtual std::string_view kind() const = 0;
  /// The text the dump and script clicks see; empty for none.
  virtual std::string shownText() const { return {}; }
  /// The same into `out`, reusing its room: the GUI snapshots every visible widget each frame.
  virtual void writeShownText(std::string& out) const { out = shownText(); }
  /// Takes pointer and pad input.
  virtual bool isInteractable() const { return false; }
  /// Draws itself in `r`.
  virtual void draw(Painter& p, const Rect& r) const = 0;

  /// Mouse handling, called by GuiSystem for the topmost interactable widget under the pointer.
  virtual void pointerDown(Vec2 pos, const Rect& r) {}
  /// The pointer moved while held on it.
  virtual void pointerDrag(Vec2 pos, const Rect& r) {}
  /// The pointer let go; `inside` when over it.
  virtual void pointerUp(Vec2 pos, const Rect& r, bool inside) {}
};

/// A line of text.
class Label : public Widget {
  STOMP_COMPONENT(Label)
 public:
  /// The text it shows.
  std::string text;
  /// Text colour.
  Vec4 color{1.0f};
  /// The font's name ("CartoonFont", "ruskyFont").
  std::string font = "CartoonFont";
  /// Text size in pixels.
  float fontSize = 16.0f;
  /// Where the text sits in the rectangle.
  TextAlign alignment = TextAlign::MiddleLeft;

  std::string_view kind() const override { return "label"; }
  std::string shownText() const override { return text; }
  void writeShownText(std::string& out) const override { out.assign(text); }
  void draw(Painter& p, const Rect& r) const override;
};

/// How a sprite's fill crops it: from the left, or as a clockwise pie.
enum class FillMethod { Horizontal, Radial360 };

/// An image or plain colour, optionally cropped by a fill amount.
class Sprite : public Widget {
  STOMP_COMPONENT(Sprite)
 public:
  /// Tint (or the colour without an image).
  Vec4 color{1.0f};
  std::shared_ptr<const Image> image;  ///< or a texture registered with GuiSystem by name
  /// The GUI texture drawn when `image` is null.
  std::string textureName;
  float fillAmount = 1.0f;             ///< 0..1, clamped when drawn
  /// How fillAmount crops it.
  FillMethod fillMethod = FillMethod::Horizontal;

  std::string_view kind() const override { return "sprite"; }
  void draw(Painter& p, const Rect& r) const override;
  /// The image drawn: the own one, else the named texture (null: plain colour).
  const Image* resolvedImage() const;
};

/// A bar filled from the left by `value`.
class ProgressBar : public Widget {
  STOMP_COMPONENT(ProgressBar)
 public:
  float value = 0.0f;  ///< 0..1
  /// Colour of the empty part.
  Vec4 backColor{0.15f, 0.15f, 0.15f, 0.8f};
  /// Colour of the filled part.
  Vec4 fillColor{0.2f, 0.8f, 0.2f, 1.0f};

  std::string_view kind() const override { return "progress"; }
  std::string shownText() const override;
  void draw(Painter& p, const Rect& r) const override;
};

/// A horizontal slider the pointer drags.
class Slider : public Widget {
  STOMP_COMPONENT(Slider)
 public:
  /// "setValue", for bindings and scripts.
  static void registerOperations(OperationBuilder<Slider>& ops) { ops.add("setValue", &Slider::setValue); }
  int numberOfSteps = 0;  ///< 0: continuous; n >= 2: n evenly spaced positions from 0 to 1
  /// Takes the pointer.
  bool interactable = true;
  /// Called with the new value when it changes.
  std::vector<WidgetBinding> onValueChanged;
  /// Colour of the track.
  Vec4 backColor{0.2f, 0.2f, 0.2f, 0.9f};
  /// Colour of the filled part and the handle.
  Vec4 fillColor{0.9f, 0.7f, 0.1f, 1.0f};

  /// Its value, 0 … 1.
  float value() const { return value_; }
  /// Clamps to 0..1, snaps to the steps, and fires onValueChanged when the value moved.
  void setValue(float v);
  /// Same, without firing (restoring a stored position before listeners exist).
  void setValueWithoutNotify(float v);

  std::string_view kind() const override { return "slider"; }
  std::string shownText() const override;
  bool isInteractable() const override { return interactable; }
  void draw(Painter& p, const Rect& r) const override;
  void pointerDown(Vec2 pos, const Rect& r) override { pointerDrag(pos, r); }
  void pointerDrag(Vec2 pos, const Rect& r) override;

 private:
  float snap(float v) const;
  float value_ = 0.0f;
};

/// A check box with a text.
class Toggle : public Widget {
  STOMP_COMPONENT(Toggle)
 public:
  /// "setIsOn", for bindings and scripts.
  static void registerOperations(OperationBuilder<Toggle>& ops) { ops.add("setIsOn", &Toggle::setIsOn); }
  /// The text beside the box.
  std::string text;
  /// Takes clicks.
  bool interactable = true;
  /// Called with the new state when it changes.
  std::vector<WidgetBinding> onValueChanged;
  /// Tint of the box.
  Vec4 color{1.0f};

  /// Checked.
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);  ///< fires onValueChanged when it changes
  /// Sets the state without calling onValueChanged.
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }

  std::string_view kind() const override { return "toggle"; }
  std::string shownText() const override { return text; }
  void writeShownText(std::string& out) const override { out.assign(text); }
  bool isInteractable() const override { return interactable; }
  void draw(Painter& p, const Rect& r) const override;
  void pointerUp(Vec2 pos, const Rect& r, bool inside) override {
    if (inside) setIsOn(!isOn_);
  }

 private:
  bool isOn_ = false;
};

/// A button that calls its bindings when clicked, pressed by a script or by a pad.
class Button : public Widget {
  STOMP_COMPONENT(Button)
 public:
  /// "press", for bindings and scripts.
  static void registerOperations(OperationBuilder<Button>& ops) { ops.add("press", &Button::press); }
  /// The text on it.
  std::string text;
  /// Takes clicks.
  bool interactable = true;
  /// Called on each click.
  std::vector<WidgetBinding> onClick;
  /// For code that builds its screens itself; runs after the bindings.
  std::function<void()> onClickCallback;
  /// Background colour.
  Vec4 color{0.85f, 0.85f, 0.85f, 1.0f};
  /// Text colour.
  Vec4 textColor{0.05f, 0.05f, 0.05f, 1.0f};
  /// Text size in pixels.
  float fontSize = 18.0f;
  /// Drawn over the background; null for none.
  std::shared_ptr<const Image> image;
  /// Game controller buttons that press it while it shows (the attack button: A and the right
  /// trigger); they win over the pad's focus.
  std::vector<PadButton> padShortcuts;

  /// Fires the click (ignored, with a warning, while not interactable or hidden).
  void press();

  std::string_view kind() const override { return "button"; }
  std::string shownText() const override { return text; }
  void writeShownText(std::string& out) const override { out.assign(text); }
  bool isInteractable() const override { return interactable; }
  void draw(Painter& p, const Rect& r) const override;
  void pointerUp(Vec2 pos, const Rect& r, bool inside) override {
    if (inside) press();
  }
};

}  // namespace stomp
