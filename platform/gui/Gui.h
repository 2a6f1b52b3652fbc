#pragma once
// The immediate-mode GUI pass. Components call Gui::of(runtime()) from onGUI() and describe their
// screen every frame: absolute controls at rectangles, or laid out in areas, rows, columns and
// scroll views. Every control of the pass is recorded (kind, rectangle, text, enabled), which is
// what the headless runner dumps and clicks, and what GuiSystem draws when there is a window.
//
// Layout is resolved at the end of the pass, so a laid-out control knows its own rectangle only
// afterwards; pointer interaction uses the rectangle the same control had in the previous pass
// (controls are matched by kind, text and occurrence). Script clicks match by text.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gui/GuiTypes.h"

namespace stomp {

class Input;
class Runtime;

/// How a control looks: font, colours, alignment, background and padding.
struct GuiStyle {
  /// Its name in the skin.
  std::string name;
  /// The font's name ("CartoonFont", "ruskyFont").
  std::string font = "CartoonFont";
  /// Text size in pixels.
  float fontSize = 14.0f;
  /// Text colour.
  Vec4 textColor{1.0f};
  /// Where text sits in the control.
  TextAlign alignment = TextAlign::MiddleLeft;
  Vec4 background{0.0f};  ///< alpha 0: nothing drawn behind
  /// Background under the pointer; alpha 0: the plain background.
  Vec4 hoverBackground{0.0f};
  /// Drawn stretched over the control's background; null for none.
  std::shared_ptr<const Image> backgroundImage;
  /// Space between the rectangle's edge and its content, in pixels.
  float padding = 4.0f;
  /// Breaks text into lines at the control's width.
  bool wordWrap = false;
  bool bold = false;  ///< drawn with a one-pixel double strike
  float fixedHeight = 0.0f;  ///< 0: from the content
};

/// A set of named styles. The built-in ones are "label", "button", "box", "textfield", "toggle",
/// "window", "horizontalslider" and "scrollview"; content adds its own ("guiSKin1" ...).
class GuiSkin {
 public:
  /// A skin with the built-in styles.
  GuiSkin();
  /// The style of that name, created from "label" when missing.
  GuiStyle& style(std::string_view name);
  /// The style of that name; null when there is none.
  const GuiStyle* find(std::string_view name) const;
  /// Sets the font of every style (the menus switch between CartoonFont and ruskyFont).
  void setFont(std::string_view font);
  /// The built-in styles, shared.
  static const GuiSkin& builtIn();

 private:
  std::map<std::string, GuiStyle, std::less<>> styles_;
};

/// A style given by name (looked up in the current skin) or directly.
class StyleRef {
 public:
  StyleRef() = default;
  /// The style of that name in the current skin.
  StyleRef(const char* name) : name_(name) {}
  /// The style of that name in the current skin.
  StyleRef(std::string_view name) : name_(name) {}
  /// The style of that name in the current skin.
  StyleRef(const std::string& name) : name_(name) {}
  /// This style itself.
  StyleRef(const GuiStyle& s) : style_(&s) {}
  /// The style given directly; null when given by name.
  const GuiStyle* style() const { return style_; }
  /// The style's name; empty when given directly.
  std::string_view name() const { return name_; }
  /// Neither a name nor a style: the control's default style.
  bool empty() const { return !style_ && name_.empty(); }

 private:
  const GuiStyle* style_ = nullptr;
  std::string_view name_;
};

/// Options of a laid-out control: fixed width or height (negative: from content) and whether it
/// stretches (-1: the control's default).
struct LayoutOpts {
  /// Fixed width in pixels; negative: from the content.
  float width = -1.0f;
  /// Fixed height in pixels; negative: from the content.
  float height = -1.0f;
  /// 1 stretches to the width left, 0 does not; -1: the control's default.
  int expandWidth = -1;
  /// 1 stretches to the height left, 0 does not; -1: the control's default.
  int expandHeight = -1;
};

/// One recorded control of a pass.
struct GuiControl {
  std::string kind;  ///< label, box, button, textfield, toggle, slider, texture, window, area, scrollview, group
  /// Its rectangle on screen, in pixels.
  Rect rect;
  /// The text it shows.
  std::string text;
  /// It takes input.
  bool enabled = true;
  /// Lower depth draws on top.
  int depth = 0;
  int window = -1;  ///< id of the window it sits in
  /// Matches the same control from pass to pass (kind, text and occurrence).
  uint32_t id = 0;
  /// Drawing.
  Vec4 background{1.0f};
  /// Text and image tint.
  Vec4 content{1.0f};
  /// The style it was drawn with.
  GuiStyle style;
  /// Only the part inside `clip` shows.
  bool clipped = false;
  /// Its scroll view's rectangle, when clipped.
  Rect clip;
  float value = 0.0f;  ///< toggle on (1/0), slider position 0..1
  /// The text field has the keyboard focus.
  bool focused = false;
  /// It reacts to the pointer (buttons, fields, toggles, sliders).
  bool interactive = false;
  /// The picture drawTexture shows; null for other controls.
  std::shared_ptr<const Image> image;
  int order = 0;  ///< emission order
};

/// One immediate-mode GUI pass: controls described every frame, recorded and matched to input.
class Gui {
 public:
  /// A GUI outside any pass.
  Gui();
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  /// The GUI of this runtime's pass in progress; outside a pass a detached one of the runtime
  /// that records nothing useful.
  static Gui& of(Runtime& rt);

  // [SECTION] state (reset at the start of every pass)
  Vec4 color{1.0f};            ///< tints everything, alpha is the opacity
  Vec4 contentColor{1.0f};     ///< text
  Vec4 backgroundColor{1.0f};  ///< backgrounds of boxes and buttons
  /// Controls after this take no input and draw greyed.
  bool enabled = true;
  int depth = 0;  ///< lower depth draws on top
  /// Styles named from now on come from `skin` (null: the built-in one).
  void setSkin(const GuiSkin* skin) { skin_ = skin; }
  /// The skin styles are looked up in.
  const GuiSkin& skin() const { return skin_ ? *skin_ : GuiSkin::builtIn(); }
  /// The screen's size in pixels.
  Vec2 screenSize() const { return screen_; }
  /// Did a control change its value in this pass (typing, toggling, sliding)?
  bool changed() const { return changed_; }
  /// Sets or clears the changed flag.
  void setChanged(bool c) { changed_ = c; }
  /// Colours, enabled, depth and skin back to their defaults (between components' passes).
  void resetState() {
    color = contentColor = backgroundColor = Vec4(1.0f);
    enabled = true;
    depth = 0;
    skin_ = nullptr;
  }

  // [SECTION] controls at rectangles (relative to the enclosing area, window or scroll view)
  /// A text at `r`.
  void label(const Rect& r, std::string_view text, StyleRef style = {});
  /// A framed box at `r`, with an optional title.
  void box(const Rect& r, std::string_view text = {}, StyleRef style = {});
  /// A button at `r`; true in the pass it is clicked.
  bool button(const Rect& r, std::string_view text, StyleRef style = {});
  /// A text field at `r`; returns its value after this pass's typing (maxLength 0: no limit).
  std::string textField(const Rect& r, std::string_view value, int maxLength = 0, StyleRef style = {});
  /// A check box at `r`; returns its value after this pass's click.
  bool toggle(const Rect& r, bool value, std::string_view text, StyleRef style = {});
  /// A slider at `r`; returns its value after this pass's drag.
  float horizontalSlider(const Rect& r, float value, float min, float max);
  /// A picture stretched over `r`.
  void drawTexture(const Rect& r, std::shared_ptr<const Image> image);
  /// Draws a window and calls fn(id) for its contents; returns its rectangle.
  Rect window(int id, const Rect& r, const std::function<void(int)>& fn, std::string_view title, StyleRef style = {});
  /// A scroll view over `content` shown through `view`; returns the scroll position after this pass.
  Vec2 beginScrollView(const Rect& view, Vec2 scroll, const Rect& content);
  /// Ends the scroll view begun last.
  void endScrollView();

  // [SECTION] layout
  /// Starts an area at `r`: controls after it are placed inside it.
  void beginArea(const Rect& r, StyleRef style = {});
  /// The same with a text (its title).
  void beginArea(const Rect& r, std::string_view text, StyleRef style);
  /// Ends the area begun last.
  void endArea();
  /// Starts a row: laid-out controls after it go left to right.
  void beginHorizontal(StyleRef style = {}, LayoutOpts o = {});
  /// Starts a row with these layout options.
  void beginHorizontal(LayoutOpts o) { beginHorizontal(StyleRef{}, o); }
  /// Ends the row begun last.
  void endHorizontal();
  /// Starts a column: laid-out controls after it go top to bottom.
  void beginVertical(StyleRef style = {}, LayoutOpts o = {});
  /// Starts a column with these layout options.
  void beginVertical(LayoutOpts o) { beginVertical(StyleRef{}, o); }
  /// Ends the column begun last.
  void endVertical();
  /// A laid-out scroll view (closed by endScrollView); returns the scroll position after this pass.
  Vec2 beginScrollView(Vec2 scroll, LayoutOpts o = {});
  /// A fixed gap of `px` in the row or column.
  void space(float px);
  /// A gap that takes the room left in the row or column.
  void flexibleSpace();
  /// A laid-out text.
  void label(std::string_view text, StyleRef style = {}, LayoutOpts o = {});
  /// A laid-out text.
  void label(std::string_view text, LayoutOpts o) { label(text, StyleRef{}, o); }
  /// A laid-out framed box.
  void box(std::string_view text, StyleRef style = {}, LayoutOpts o = {});
  /// A laid-out framed box.
  void box(std::string_view text, LayoutOpts o) { box(text, StyleRef{}, o); }
  /// A laid-out button; true in the pass it is clicked.
  bool button(std::string_view text, StyleRef style = {}, LayoutOpts o = {});
  /// A laid-out button; true in the pass it is clicked.
  bool button(std::string_view text, LayoutOpts o) { return button(text, StyleRef{}, o); }
  /// A laid-out text field; returns its value after this pass's typing.
  std::string textField(std::string_view value, int maxLength = 0, StyleRef style = {}, LayoutOpts o = {});
  /// A laid-out text field; returns its value after this pass's typing.
  std::string textField(std::string_view value, int maxLength, LayoutOpts o) { return textField(value, maxLength, StyleRef{}, o); }
  /// A laid-out check box; returns its value after this pass's click.
  bool toggle(bool value, std::string_view text, StyleRef style = {}, LayoutOpts o = {});
  /// A laid-out slider; returns its value after this pass's drag.
  float horizontalSlider(float value, float min, float max, LayoutOpts o = {});

  // [SECTION] the pass (driven by GuiSystem)
  /// With a runtime, the pass is what Gui::of(rt) returns until endPass.
  void beginPass(Vec2 screen, const Input* input, Runtime* rt = nullptr);
  /// Ends the pass: resolves the layout and keeps the controls for dumps, drawing and the next pass.
  void endPass();
  /// A pass is in progress.
  bool inPass() const { return inPass_; }
  /// The controls of the last finished pass.
  const std::vector<GuiControl>& controls() const { return done_; }
  /// Presses, in the next pass, the first enabled button showing this text.
  void queueClick(std::string text) { pendingClick_ = std::move(text); }
  /// Typed text for the focused field in the next pass; false when no field can take it.
  bool queueText(std::string_view text);
  /// True when a control of the previous pass is under the pointer (widgets below it don't get it).
  bool pointerOverControl() const { return hot_ != 0; }
  /// The id of the text field with the keyboard focus; 0 when none.
  uint32_t focusedField() const { return focus_; }

 private:
  struct Node;
  struct Context;
  enum class NodeType { Control, Space, Flexible, Horizontal, Vertical, Root, Scroll };

  void leaveRuntime();
  const GuiStyle& resolve(StyleRef s, std::string_view fallback);
  uint32_t makeId(std::string_view kind, std::string_view text);
  int record(std::string_view kind, const Rect& r, std::string_view text, const GuiStyle& style, bool interactive);
  Vec2 origin() const;
  Rect prevRect(uint32_t id) const;
  bool clickedThisPass(uint32_t id, std::string_view text, bool isButton);
  // Layout helpers.
  int addNode(NodeType t, int rec, Vec2 natural, LayoutOpts o, bool defExpandW, bool defExpandH);
  int layoutControl(std::string_view kind, std::string_view text, const GuiStyle& style, LayoutOpts o, bool interactive, Vec2 natural);
  void openGroup(NodeType t, int rec, LayoutOpts o);
  void closeGroup(NodeType expect, const char* what);
  Vec2 measure(int n);
  void arrange(int n, const Rect& r);
  void resolveLayout();
  std::string applyTyping(uint32_t id, std::string_view value, int maxLength);
  // What the recorded control at index i returns, whichever way it was placed.
  std::string textFieldValue(int i, std::string_view value, int maxLength);
  bool toggleValue(int i, bool value, std::string_view text);
  float sliderValue(int i, float value, float min, float max);

  bool inPass_ = false;
  Vec2 screen_{1280.0f, 720.0f};
  const Input* input_ = nullptr;
  Runtime* passRuntime_ = nullptr;
  const GuiSkin* skin_ = nullptr;
  bool changed_ = false;

  std::vector<GuiControl> recs_;  // this pass
  std::vector<int> recClipNode_;  // layout scroll view that clips each record (-1: none)
  std::vector<int> roots_;
  std::vector<GuiControl> done_;  // last finished pass
  std::unordered_map<uint32_t, Rect> prevRects_;
  std::unordered_map<uint32_t, std::string> prevKinds_;
  std::unordered_map<uint64_t, int> occurrences_;

  std::vector<Node> nodes_;
  std::vector<Context> ctx_;      // areas, windows and scroll views in progress
  std::vector<int> groupStack_;   // open layout groups (node indices)
  std::vector<std::vector<int>> savedGroups_;  // groups of the layout an area interrupted

  uint32_t hot_ = 0, active_ = 0, click_ = 0, focus_ = 0;
  bool pressedFocusable_ = false;
  std::string pendingClick_;
  std::string pendingText_;
  bool pendingClickUsed_ = false;
  std::unordered_map<uint32_t, Vec2> scrollContent_;  // content size of scroll views, last pass
  int currentWindow_ = -1;
};

}  // namespace stomp
