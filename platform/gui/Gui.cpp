// The immediate-mode pass. A guide to this file:
//  - controls append a record (kind, text, style, colours) and, when laid out, a layout node;
//  - groups (areas, rows, columns, scroll views, window bodies) are nodes with children;
//  - endPass measures every layout tree bottom-up, then arranges it top-down, writing the
//    rectangles into the records;
//  - interaction (hover, press, focus, drag) is decided at beginPass from the previous pass.
#include "platform/gui/Gui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

namespace stomp {

namespace {
constexpr float kGap = 4.0f;         // between neighbouring laid-out controls
constexpr float kTitleHeight = 20.0f;
constexpr float kScrollBar = 16.0f;

// h lets calls be chained: makeId hashes the text starting from the hash of the kind, so a button
// and a label with the same text differ.
uint64_t fnv(std::string_view s, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a Cyrillic letter of two
// bytes counts once.
size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// First `chars` code points of s.
std::string utf8Prefix(std::string_view s, size_t chars) {
  // Stops at the lead byte of the code point after the last wanted one, so a character is never
  // cut in half. For two Cyrillic letters and chars = 1, byte 0 sets n to 1, byte 1 is a
  // continuation, and byte 2 ends the loop with i = 2.
  size_t i = 0, n = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) break;
      ++n;
    }
    ++i;
  }
  return std::string(s.substr(0, i));
}

// Drops trailing continuation bytes up to and including their lead byte, which removes one whole
// code point. An empty string stays empty.
void utf8PopBack(std::string& s) {
  while (!s.empty()) {
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

// What Gui::of finds in a runtime.
struct RuntimeGui {
  // Set by beginPass and cleared by leaveRuntime; not owned. Null means no pass is running, and
  // Gui::of then hands out the detached one.
  Gui* inPass = nullptr;
  Gui detached;
};
}  // namespace

// Element of the layout tree. Nodes refer to each other, and to their record, by index because
// both vectors grow during the pass. rec stays -1 where nothing is recorded: roots, spaces and
// unstyled groups. natural starts as the content size and measure replaces it with the final
// wanted size; rect is filled by arrange, except for a root, whose rectangle is set when it is
// created.
struct Gui::Node {
  NodeType type;
  int parent = -1;
  std::vector<int> children;
  int rec = -1;
  Vec2 natural{0.0f};
  LayoutOpts opts;
  bool expandW = false, expandH = false;
  float padding = 0.0f;
  float amount = 0.0f;  // space
  Vec2 scroll{0.0f};
  uint32_t id = 0;      // scroll views
  Rect rect;
};

// A coordinate frame for the controls inside it. origin is in screen coordinates and record adds
// it to each rectangle; rootRect is the space that laid-out controls share. root stays -1 until
// the first laid-out call, so a context holding only absolute controls creates no layout tree.
struct Gui::Context {
  Vec2 origin{0.0f};
  int root = -1;
  Rect rootRect;
  int window = -1;
  bool clipped = false;
  Rect clip;
  enum Kind { Screen, Area, Window, Scroll } kind = Screen;
};

// [SECTION] skins

GuiSkin::GuiSkin() {
  GuiStyle label;
  label.name = "label";
  styles_["label"] = label;

  GuiStyle box = label;
  box.name = "box";
  box.background = {0.08f, 0.08f, 0.1f, 0.7f};
  box.alignment = TextAlign::UpperCenter;
  styles_["box"] = box;

  GuiStyle button = label;
  button.name = "button";
  button.background = {0.28f, 0.3f, 0.34f, 0.95f};
  button.hoverBackground = {0.4f, 0.43f, 0.5f, 1.0f};
  button.alignment = TextAlign::MiddleCenter;
  styles_["button"] = button;

  GuiStyle field = label;
  field.name = "textfield";
  field.background = {0.02f, 0.02f, 0.03f, 0.85f};
  styles_["textfield"] = field;

  GuiStyle toggle = label;
  toggle.name = "toggle";
  styles_["toggle"] = toggle;

  GuiStyle window = box;
  window.name = "window";
  window.background = {0.12f, 0.12f, 0.16f, 0.92f};
  window.padding = 6.0f;
  styles_["window"] = window;

  GuiStyle slider = label;
  slider.name = "horizontalslider";
  slider.background = {0.1f, 0.1f, 0.1f, 0.9f};
  slider.fixedHeight = 12.0f;
  styles_["horizontalslider"] = slider;

  GuiStyle scroll = label;
  scroll.name = "scrollview";
  scroll.padding = 0.0f;
  styles_["scrollview"] = scroll;
}

// A new style copies "label" as it is at that moment; later changes to "label" do not reach it.
// The returned reference stays valid while more styles are added, because std::map does not move
// its elements.
GuiStyle& GuiSkin::style(std::string_view name) {
  if (auto it = styles_.find(name); it != styles_.end()) return it->second;
  GuiStyle s = styles_.at("label");
  s.name = std::string(name);
  return styles_.emplace(std::string(name), std::move(s)).first->second;
}

const GuiStyle* GuiSkin::find(std::string_view name) const {
  auto it = styles_.find(name);
  return it == styles_.end() ? nullptr : &it->second;
}

// Touches only the styles that exist now. One created later by style() still gets this font, since
// it is copied from "label".
void GuiSkin::setFont(std::string_view font) {
  for (auto& [_, s] : styles_) s.font = std::string(font);
}

const GuiSkin& GuiSkin::builtIn() {
  static const GuiSkin skin;
  return skin;
}

// [SECTION] pass

Gui::Gui() = default;
Gui::~Gui() { leaveRuntime(); }

Gui& Gui::of(Runtime& rt) {
  RuntimeGui& g = rt.service<RuntimeGui>();
  return g.inPass ? *g.inPass : g.detached;
}

// Unhooks this Gui from the runtime. The destructor calls it as well, so a Gui destroyed in the
// middle of a pass leaves no dangling pointer behind; the runtime must therefore outlive the pass.
// A second call does nothing.
void Gui::leaveRuntime() {
  if (!passRuntime_) return;
  RuntimeGui& g = passRuntime_->service<RuntimeGui>();
  // Another Gui may have begun a pass on the same runtime since; its registration must stay.
  if (g.inPass == this) g.inPass = nullptr;
  passRuntime_ = nullptr;
}

// Clears what belongs to a single pass. What must carry over is left alone: done_, prevRects_ and
// prevKinds_ for hit testing, active_ and focus_ for a drag or typing in progress, scrollContent_,
// and the queued click and text.
void Gui::beginPass(Vec2 screen, const Input* input, Runtime* rt) {
  screen_ = screen;
  input_ = input;
  inPass_ = true;
  passRuntime_ = rt;
  if (rt) rt->service<RuntimeGui>().inPass = this;
  color = contentColor = backgroundColor = Vec4(1.0f);
  enabled = true;
  depth = 0;
  skin_ = nullptr;
  changed_ = false;
  currentWindow_ = -1;
  recs_.clear();
  recClipNode_.clear();
  nodes_.clear();
  roots_.clear();
  groupStack_.clear();
  occurrences_.clear();
  ctx_.clear();
  // The screen context is the bottom of the stack and stays there for the whole pass; the end
  // calls only pop while more than one context is left.
  ctx_.push_back(Context{});
  savedGroups_.clear();
  click_ = 0;
  pendingClickUsed_ = false;

  // Hover: the topmost interactive control of the last pass under the pointer.
  hot_ = 0;
  if (input_) {
    const Vec2 m = input_->mousePosition();
    std::vector<const GuiControl*> order;
    for (const auto& c : done_)
      if (c.interactive && c.enabled) order.push_back(&c);
    // Sorts from bottom to top, and the loop below walks it backwards. Windows come after
    // everything outside a window, then lower depth after higher, then later emission after
    // earlier. So a button inside a scroll view is hit before the scroll view, which was recorded
    // first.
    std::stable_sort(order.begin(), order.end(), [](const GuiControl* a, const GuiControl* b) {
      if ((a->window >= 0) != (b->window >= 0)) return a->window < 0;
      if (a->depth != b->depth) return a->depth > b->depth;
      return a->order < b->order;
    });
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const GuiControl& c = **it;
      // A control scrolled out of its view keeps its rectangle, so the pointer must also be inside
      // the clip rectangle.
      if (c.rect.contains(m) && (!c.clipped || c.clip.contains(m))) {
        hot_ = c.id;
        break;
      }
    }
    // A press grabs whatever is under the pointer. It also moves the focus: pressing anything but
    // a text field, or empty space, clears it.
    if (input_->getMouseButtonDown(MouseButton::Left)) {
      active_ = hot_;
      auto kind = prevKinds_.find(hot_);
      focus_ = (kind != prevKinds_.end() && kind->second == "textfield") ? hot_ : 0;
    }
    // A click needs press and release on the same control; dragging off before the release cancels
    // it. Both can happen in one pass, since the press is handled first.
    if (input_->getMouseButtonUp(MouseButton::Left)) click_ = (active_ != 0 && active_ == hot_) ? active_ : 0;
  }
}

// The order matters: layout must be resolved before the clip rectangles are read from the nodes,
// and the records must be final before they become done_ and feed the lookup tables of the next
// pass.
void Gui::endPass() {
  while (ctx_.size() > 1) {
    Log::error("GUI: an area, window or scroll view was not ended in this pass; closing it");
    ctx_.pop_back();
  }
  if (!groupStack_.empty()) Log::error("GUI: a horizontal or vertical group was not ended in this pass");
  resolveLayout();
  for (size_t i = 0; i < recs_.size(); ++i) {
    // A laid-out scroll view has no rectangle until resolveLayout has run, so record could only
    // note its node. The node's rect is the visible view, not the scrolled content.
    if (recClipNode_[i] >= 0) {
      recs_[i].clipped = true;
      recs_[i].clip = nodes_[recClipNode_[i]].rect;
    }
  }
  done_ = std::move(recs_);
  recs_.clear();
  prevRects_.clear();
  prevKinds_.clear();
  for (const auto& c : done_) {
    prevRects_[c.id] = c.rect;
    prevKinds_[c.id] = c.kind;
  }
  if (!pendingClick_.empty() && !pendingClickUsed_)
    Log::warning("GUI: no enabled button \"" + pendingClick_ + "\" in this pass; the click is dropped");
  // Queued input lives for one pass; text that no focused field took is dropped here.
  pendingClick_.clear();
  pendingText_.clear();
  // While the button is held, active_ survives into the next pass, which lets a slider keep
  // dragging and lets beginPass compare it on release.
  if (input_ && !input_->getMouseButton(MouseButton::Left)) active_ = 0;
  inPass_ = false;
  leaveRuntime();
}

bool Gui::queueText(std::string_view text) {
  bool found = false;
  int fields = 0;
  uint32_t only = 0;
  for (const auto& c : done_) {
    if (c.kind != "textfield" || !c.enabled) continue;
    if (c.id == focus_) found = true;
    ++fields;
    only = c.id;
  }
  // Without a usable focused field, the text goes to the only enabled field if there is exactly
  // one. With none, or with two or more, the target would be ambiguous and the call fails.
  // Repeated calls before the next pass append.
  if (!found) {
    if (fields != 1) return false;
    focus_ = only;
  }
  pendingText_ += text;
  return true;
}

// [SECTION] records

const GuiStyle& Gui::resolve(StyleRef s, std::string_view fallback) {
  // The result refers to the caller's style, to an entry of the current skin or to the built-in
  // skin, so it must not be kept beyond them. The lookup goes in that order.
  if (s.style()) return *s.style();
  const std::string_view name = s.empty() ? fallback : s.name();
  if (const GuiStyle* st = skin().find(name)) return *st;
  if (const GuiStyle* st = GuiSkin::builtIn().find(name)) return *st;
  Log::error("GUI style \"" + std::string(name) + "\" is not in the skin; using \"" + std::string(fallback) + "\"");
  // fallback must name a built-in style, because the result of find is dereferenced unchecked.
  return *GuiSkin::builtIn().find(fallback);
}

// Gives a control the same id in each pass as long as its kind, text, window and occurrence stay
// the same. That is how the previous pass's rectangle, the focus and a drag find it again.
uint32_t Gui::makeId(std::string_view kind, std::string_view text) {
  uint64_t h = fnv(text, fnv(kind));
  h = (h ^ static_cast<uint64_t>(currentWindow_ + 2)) * 1099511628211ull;
  // Numbers equal controls in emission order: two "Buy" buttons in one window get 0 and 1. If the
  // first disappears, the second takes over its id.
  const int n = occurrences_[h]++;
  h = (h ^ static_cast<uint64_t>(n + 1) * 0x9E3779B97F4A7C15ull) * 1099511628211ull;
  uint32_t id = static_cast<uint32_t>(h ^ (h >> 32));
  // 0 means "no control" in hot_, active_, click_ and focus_, so no control may have it.
  return id ? id : 1;
}

Vec2 Gui::origin() const { return ctx_.back().origin; }

Rect Gui::prevRect(uint32_t id) const {
  auto it = prevRects_.find(id);
  return it == prevRects_.end() ? Rect{} : it->second;
}

// Appends one record and returns its index; a reference would dangle once recs_ grows. The style
// is copied in, so the caller's style need not outlive the call. Laid-out controls pass an empty
// rectangle here, and arrange overwrites it at the end of the pass.
int Gui::record(std::string_view kind, const Rect& r, std::string_view text, const GuiStyle& style, bool interactive) {
  GuiControl c;
  c.kind = std::string(kind);
  c.text = std::string(text);
  c.id = makeId(kind, text);
  c.rect = {r.x + origin().x, r.y + origin().y, r.width, r.height};
  c.enabled = enabled;
  c.depth = depth;
  c.window = currentWindow_;
  c.style = style;
  c.background = color * backgroundColor;
  c.content = color * contentColor;
  c.interactive = interactive;
  c.order = static_cast<int>(recs_.size());
  // Areas and the screen do not clip, so the search goes outwards past them to the nearest window
  // or scroll view.
  for (auto it = ctx_.rbegin(); it != ctx_.rend(); ++it)
    if (it->clipped) {
      c.clipped = true;
      c.clip = it->clip;
      break;
    }
  int clipNode = -1;
  for (auto it = groupStack_.rbegin(); it != groupStack_.rend(); ++it)
    if (nodes_[*it].type == NodeType::Scroll) {
      clipNode = *it;
      break;
    }
  recs_.push_back(std::move(c));
  recClipNode_.push_back(clipNode);
  return static_cast<int>(recs_.size()) - 1;
}

// A queued click matches by text and is used up by the first enabled match, so a second button
// with the same text does not fire. Toggles pass isButton as true and can be clicked this way too.
// A pointer click matches by id.
bool Gui::clickedThisPass(uint32_t id, std::string_view text, bool isButton) {
  if (!enabled) return false;
  if (isButton && !pendingClickUsed_ && !pendingClick_.empty() && pendingClick_ == text) {
    pendingClickUsed_ = true;
    return true;
  }
  return click_ == id;
}

std::string Gui::applyTyping(uint32_t id, std::string_view value, int maxLength) {
  std::string out(value);
  if (!enabled || id != focus_) return out;
  bool typed = false;
  // Backspace is applied before the queued text: "abc" with Backspace and a queued "d" becomes
  // "abd".
  if (input_ && input_->getKeyDown("Backspace") && !out.empty()) {
    utf8PopBack(out);
    typed = true;
  }
  if (!pendingText_.empty()) {
    out += pendingText_;
    pendingText_.clear();
    typed = true;
  }
  // The limit counts code points, and 0 means none. It applies only after typing, so a longer
  // value supplied by the program is not cut just by being shown.
  if (typed && maxLength > 0 && utf8Length(out) > static_cast<size_t>(maxLength)) out = utf8Prefix(out, maxLength);
  if (out != value) changed_ = true;
  return out;
}

// [SECTION] controls at rectangles

void Gui::label(const Rect& r, std::string_view text, StyleRef style) {
  record("label", r, text, resolve(style, "label"), false);
}

void Gui::box(const Rect& r, std::string_view text, StyleRef style) {
  record("box", r, text, resolve(style, "box"), false);
}

bool Gui::button(const Rect& r, std::string_view text, StyleRef style) {
  const int i = record("button", r, text, resolve(style, "button"), true);
  return clickedThisPass(recs_[i].id, text, true);
}

std::string Gui::textField(const Rect& r, std::string_view value, int maxLength, StyleRef style) {
  return textFieldValue(record("textfield", r, value, resolve(style, "textfield"), true), value, maxLength);
}

bool Gui::toggle(const Rect& r, bool value, std::string_view text, StyleRef style) {
  return toggleValue(record("toggle", r, text, resolve(style, "toggle"), true), value, text);
}

float Gui::horizontalSlider(const Rect& r, float value, float min, float max) {
  return sliderValue(record("slider", r, {}, resolve({}, "horizontalslider"), true), value, min, max);
}

// [SECTION] values of the recorded text field, toggle and slider (both placements)

std::string Gui::textFieldValue(int i, std::string_view value, int maxLength) {
  const uint32_t id = recs_[i].id;
  std::string out = applyTyping(id, value, maxLength);
  // The field keeps its identity while its text changes: later passes find it by the new text.
  if (id == focus_ && out != value) {
    recs_[i].text = out;
    // When "ab" becomes "abc", the caller passes "abc" in the next pass and the control would get
    // a new id. Computing that id now, and moving the focus to it, keeps the typing going. This
    // relies on the caller storing the returned value.
    recs_[i].id = makeId("textfield", out);
    focus_ = recs_[i].id;
  }
  recs_[i].focused = recs_[i].id == focus_;
  return out;
}

bool Gui::toggleValue(int i, bool value, std::string_view text) {
  recs_[i].value = value ? 1.0f : 0.0f;
  if (clickedThisPass(recs_[i].id, text, true)) {
    changed_ = true;
    // The record shows the new state already in the pass of the click, matching the returned
    // value.
    recs_[i].value = value ? 0.0f : 1.0f;
    return !value;
  }
  return value;
}

// While the slider is held, maps the pointer's position across last pass's rectangle to the range.
// With x = 100, width 200 and range 0 to 10, a pointer at 150 gives t = 0.25 and the value 2.5.
// Positions beyond either end are clamped. A slider that was not in the previous pass has no width
// yet and keeps its value, and an empty range skips the division.
float Gui::sliderValue(int i, float value, float min, float max) {
  GuiControl& c = recs_[i];
  float out = value;
  if (enabled && input_ && active_ == c.id && max != min) {
    const Rect pr = prevRect(c.id);
    if (pr.width > 0.0f) {
      const float t = std::clamp((input_->mousePosition().x - pr.x) / pr.width, 0.0f, 1.0f);
      out = min + t * (max - min);
    }
  }
  if (out != value) changed_ = true;
  c.value = max != min ? std::clamp((out - min) / (max - min), 0.0f, 1.0f) : 0.0f;
  return out;
}

void Gui::drawTexture(const Rect& r, std::shared_ptr<const Image> image) {
  const int i = record("texture", r, {}, resolve({}, "label"), false);
  recs_[i].image = std::move(image);
  // Replaces the tint set by record: a texture follows color but not backgroundColor.
  recs_[i].background = color;
}

Rect Gui::window(int id, const Rect& r, const std::function<void(int)>& fn, std::string_view title, StyleRef style) {
  const GuiStyle& st = resolve(style, "window");
  const int outer = currentWindow_;
  // Set before the window's own record, so that windows with equal titles but different ids get
  // different control ids.
  currentWindow_ = id;
  record("window", r, title, st, false);
  Context c;
  c.kind = Context::Window;
  c.window = id;
  c.origin = origin() + Vec2(r.x, r.y);
  c.clipped = true;
  c.clip = {c.origin.x, c.origin.y, r.width, r.height};
  // Space for laid-out content below the title. A 200 by 100 window with padding 6 leaves 188 by
  // 74: 100 less 20 for the title and 6 at the bottom.
  c.rootRect = {c.origin.x + st.padding, c.origin.y + kTitleHeight, r.width - 2 * st.padding, r.height - kTitleHeight - st.padding};
  ctx_.push_back(c);
  // The contents start a layout of their own. Without setting the open groups aside, a control in
  // the window would join the row or column that surrounds the call.
  savedGroups_.push_back(groupStack_);
  groupStack_.clear();
  if (fn) fn(id);
  // A lone root is normal here: it stays on the stack when controls were laid out without any
  // explicit group.
  if (!groupStack_.empty() && !(groupStack_.size() == 1 && nodes_[groupStack_[0]].type == NodeType::Root))
    Log::error("GUI window " + std::to_string(id) + ": a group was not ended");
  groupStack_ = savedGroups_.back();
  savedGroups_.pop_back();
  ctx_.pop_back();
  currentWindow_ = outer;
  return r;
}

Vec2 Gui::beginScrollView(const Rect& view, Vec2 scroll, const Rect& content) {
  // Recorded before the new context is pushed, so the view itself is neither shifted by its scroll
  // offset nor clipped by itself.
  const int i = record("scrollview", view, {}, resolve({}, "scrollview"), true);
  Vec2 out = scroll;
  if (input_ && recs_[i].rect.contains(input_->mousePosition()))
    out.y -= input_->getAxis("Mouse ScrollWheel") * 200.0f;
  // The offset ends where the content's edge meets the view's: content 500 high in a view of 200
  // allows 0 to 300. Content smaller than the view allows only 0.
  out.x = std::clamp(out.x, 0.0f, std::max(0.0f, content.width - view.width));
  out.y = std::clamp(out.y, 0.0f, std::max(0.0f, content.height - view.height));
  Context c;
  c.kind = Context::Scroll;
  c.window = currentWindow_;
  // Subtracting the offset moves the contents: at offset 100, a control at y = 120 appears 20
  // below the top of the view.
  c.origin = origin() + Vec2(view.x, view.y) - out;
  c.clipped = true;
  c.clip = recs_[i].rect;
  c.rootRect = {c.origin.x, c.origin.y, content.width, content.height};
  ctx_.push_back(c);
  savedGroups_.push_back(groupStack_);
  groupStack_.clear();
  return out;
}

// Ends both kinds of scroll view. An open Scroll group at the top of the stack is a laid-out one
// and is the innermost, so it is tested first; otherwise the view at a rectangle, which is a
// context, is closed.
void Gui::endScrollView() {
  if (!groupStack_.empty() && nodes_[groupStack_.back()].type == NodeType::Scroll) {
    closeGroup(NodeType::Scroll, "scroll view");
    return;
  }
  if (ctx_.size() <= 1 || ctx_.back().kind != Context::Scroll) {
    Log::error("GUI: endScrollView without beginScrollView");
    return;
  }
  ctx_.pop_back();
  groupStack_ = savedGroups_.back();
  savedGroups_.pop_back();
}

// [SECTION] layout

int Gui::addNode(NodeType t, int rec, Vec2 natural, LayoutOpts o, bool defExpandW, bool defExpandH) {
  if (groupStack_.empty()) {
    // The first laid-out call of an area, window or the screen opens that context's root.
    Context& c = ctx_.back();
    // One root per context: after closeGroup has taken it off the stack, the next laid-out call
    // puts the same root back, and its controls continue below the earlier ones.
    if (c.root < 0) {
      if (c.kind == Context::Screen) c.rootRect = {0.0f, 0.0f, screen_.x, screen_.y};
      Node root;
      root.type = NodeType::Root;
      root.expandW = root.expandH = true;
      nodes_.push_back(root);
      c.root = static_cast<int>(nodes_.size()) - 1;
      nodes_[c.root].rect = c.rootRect;
      roots_.push_back(c.root);
    }
    groupStack_.push_back(c.root);
  }
  Node n;
  n.type = t;
  n.rec = rec;
  n.natural = natural;
  n.opts = o;
  // An explicit expand option wins; otherwise a fixed size switches the default stretching off. A
  // button with width 80 stays at 80, but with expandWidth = 1 it uses 80 as its minimum and
  // grows.
  n.expandW = o.expandWidth >= 0 ? o.expandWidth != 0 : (o.width < 0.0f && defExpandW);
  n.expandH = o.expandHeight >= 0 ? o.expandHeight != 0 : (o.height < 0.0f && defExpandH);
  n.parent = groupStack_.back();
  nodes_.push_back(n);
  const int idx = static_cast<int>(nodes_.size()) - 1;
  nodes_[n.parent].children.push_back(idx);
  return idx;
}

int Gui::layoutControl(std::string_view kind, std::string_view text, const GuiStyle& style, LayoutOpts o, bool interactive,
                       Vec2 natural) {
  const int rec = record(kind, Rect{}, text, style, interactive);
  addNode(NodeType::Control, rec, natural, o, true, false);
  return rec;
}

namespace {
// Size of the text plus padding on both sides. With font size 14 and padding 4, a single line
// takes max(17.5, 14) + 8 = 25.5 in height. A fixedHeight replaces the whole height, padding
// included.
Vec2 contentSize(std::string_view text, const GuiStyle& s) {
  const Vec2 t = measureText(text, s.fontSize);
  float h = std::max(s.fontSize * 1.25f, t.y) + 2.0f * s.padding;
  if (s.fixedHeight > 0.0f) h = s.fixedHeight;
  return {t.x + 2.0f * s.padding, h};
}
}  // namespace

void Gui::openGroup(NodeType t, int rec, LayoutOpts o) {
  const bool scroll = t == NodeType::Scroll;
  // Groups stretch in width by default; a scroll view also stretches in height, to take the room
  // its column has left.
  const int n = addNode(t, rec, Vec2(0.0f), o, true, scroll);
  if (rec >= 0) nodes_[n].padding = recs_[rec].style.padding;
  groupStack_.push_back(n);
}

void Gui::closeGroup(NodeType expect, const char* what) {
  // Begin and end calls must nest. On a mismatch the stack is left as it is, and the open group
  // goes on collecting controls.
  if (groupStack_.empty() || nodes_[groupStack_.back()].type != expect) {
    Log::error(std::string("GUI: end of ") + what + " without its begin");
    return;
  }
  groupStack_.pop_back();
  // Leaving the last group of a context closes its root too.
  if (groupStack_.size() == 1 && nodes_[groupStack_.back()].type == NodeType::Root) groupStack_.pop_back();
}

void Gui::beginArea(const Rect& r, StyleRef style) {
  // The background is drawn while the outer context is still current, since r is relative to that
  // one.
  if (!style.empty()) box(r, {}, style);
  Context c;
  c.kind = Context::Area;
  c.window = currentWindow_;
  c.origin = origin() + Vec2(r.x, r.y);
  c.rootRect = {c.origin.x, c.origin.y, r.width, r.height};
  if (!style.empty()) {
    const float p = resolve(style, "box").padding;
    c.rootRect = {c.origin.x + p, c.origin.y + p, r.width - 2 * p, r.height - 2 * p};
  }
  // An area inside a layout is positioned absolutely: it starts a layout of its own.
  c.root = -1;
  ctx_.push_back(c);
  savedGroups_.push_back(groupStack_);
  groupStack_.clear();
}

void Gui::beginArea(const Rect& r, std::string_view text, StyleRef style) {
  box(r, text, style.empty() ? StyleRef("box") : style);
  // The inner call gets no style, so the box is not drawn twice and the content uses the full
  // rectangle without padding.
  beginArea(r);
}

void Gui::endArea() {
  if (ctx_.size() <= 1 || ctx_.back().kind != Context::Area) {
    Log::error("GUI: endArea without beginArea");
    return;
  }
  if (!groupStack_.empty() && !(groupStack_.size() == 1 && nodes_[groupStack_[0]].type == NodeType::Root))
    Log::error("GUI: a group inside an area was not ended");
  ctx_.pop_back();
  groupStack_ = savedGroups_.back();
  savedGroups_.pop_back();
}

void Gui::beginHorizontal(StyleRef style, LayoutOpts o) {
  int rec = -1;
  // A group gets a record only when styled; the record carries the background, and openGroup takes
  // the padding from it.
  if (!style.empty()) rec = record("group", Rect{}, {}, resolve(style, "box"), false);
  openGroup(NodeType::Horizontal, rec, o);
}
void Gui::endHorizontal() { closeGroup(NodeType::Horizontal, "horizontal group"); }

void Gui::beginVertical(StyleRef style, LayoutOpts o) {
  int rec = -1;
  if (!style.empty()) rec = record("group", Rect{}, {}, resolve(style, "box"), false);
  openGroup(NodeType::Vertical, rec, o);
}
void Gui::endVertical() { closeGroup(NodeType::Vertical, "vertical group"); }

// The view's size and content are not known until the end of the pass, so the wheel test and the
// limits use the rectangle and content size that the previous pass left under the same id.
Vec2 Gui::beginScrollView(Vec2 scroll, LayoutOpts o) {
  const int rec = record("scrollview", Rect{}, {}, resolve({}, "scrollview"), true);
  const uint32_t id = recs_[rec].id;
  Vec2 out = scroll;
  const Rect prev = prevRect(id);
  if (input_ && prev.contains(input_->mousePosition())) out.y -= input_->getAxis("Mouse ScrollWheel") * 200.0f;
  if (auto it = scrollContent_.find(id); it != scrollContent_.end()) {
    out.x = std::clamp(out.x, 0.0f, std::max(0.0f, it->second.x - prev.width));
    out.y = std::clamp(out.y, 0.0f, std::max(0.0f, it->second.y - prev.height));
  } else {
    // No content size is known the first time, so only negative offsets can be corrected.
    out = glm::max(out, Vec2(0.0f));
  }
  openGroup(NodeType::Scroll, rec, o);
  nodes_[groupStack_.back()].scroll = out;
  nodes_[groupStack_.back()].id = id;
  nodes_[groupStack_.back()].padding = 0.0f;
  return out;
}

// The direction is not known here: measure applies the amount along the parent's axis, across in a
// row and down elsewhere.
void Gui::space(float px) {
  const int n = addNode(NodeType::Space, -1, Vec2(0.0f), {}, false, false);
  nodes_[n].amount = px;
}

void Gui::flexibleSpace() { addNode(NodeType::Flexible, -1, Vec2(0.0f), {}, false, false); }

void Gui::label(std::string_view text, StyleRef style, LayoutOpts o) {
  const GuiStyle& s = resolve(style, "label");
  layoutControl("label", text, s, o, false, contentSize(text, s));
}

void Gui::box(std::string_view text, StyleRef style, LayoutOpts o) {
  const GuiStyle& s = resolve(style, "box");
  layoutControl("box", text, s, o, false, contentSize(text, s));
}

bool Gui::button(std::string_view text, StyleRef style, LayoutOpts o) {
  const GuiStyle& s = resolve(style, "button");
  const int i = layoutControl("button", text, s, o, true, contentSize(text, s));
  return clickedThisPass(recs_[i].id, text, true);
}

std::string Gui::textField(std::string_view value, int maxLength, StyleRef style, LayoutOpts o) {
  const GuiStyle& s = resolve(style, "textfield");
  return textFieldValue(layoutControl("textfield", value, s, o, true, contentSize(value.empty() ? " " : value, s)), value,
                        maxLength);
}

bool Gui::toggle(bool value, std::string_view text, StyleRef style, LayoutOpts o) {
  const GuiStyle& s = resolve(style, "toggle");
  Vec2 size = contentSize(text, s);
  size.x += s.fontSize + 4.0f;  // the check box
  return toggleValue(layoutControl("toggle", text, s, o, true, size), value, text);
}

float Gui::horizontalSlider(float value, float min, float max, LayoutOpts o) {
  const GuiStyle& s = resolve({}, "horizontalslider");
  return sliderValue(layoutControl("slider", {}, s, o, true, Vec2(40.0f, s.fixedHeight > 0 ? s.fixedHeight : 12.0f)),
                     value, min, max);
}

// [SECTION] layout resolution

Vec2 Gui::measure(int idx) {
  Node& n = nodes_[idx];
  Vec2 size = n.natural;
  if (n.type == NodeType::Space) {
    const NodeType pt = nodes_[n.parent].type;
    size = pt == NodeType::Horizontal ? Vec2(n.amount, 0.0f) : Vec2(0.0f, n.amount);
  } else if (n.type != NodeType::Control && n.type != NodeType::Flexible) {
    const bool row = n.type == NodeType::Horizontal;
    Vec2 sum(0.0f);
    int prevReal = 0;
    for (int ch : n.children) {
      const Vec2 s = measure(ch);
      const bool real = nodes_[ch].type != NodeType::Space && nodes_[ch].type != NodeType::Flexible;
      // The gap goes only between two neighbouring real controls; a space or flexible space
      // replaces it. Three controls 20 high in a column need 20 + 4 + 20 + 4 + 20 = 68; with
      // space(10) between the first two they need 74.
      const float gap = (real && prevReal) ? kGap : 0.0f;
      prevReal = real;
      if (row) {
        sum.x += s.x + gap;
        sum.y = std::max(sum.y, s.y);
      } else {
        sum.y += s.y + gap;
        sum.x = std::max(sum.x, s.x);
      }
    }
    size = sum + Vec2(2.0f * n.padding);
    // Scrolling makes up for missing height, so a view asks for at most 100 however long its
    // content is. Stretching or a fixed height can still make it taller.
    if (n.type == NodeType::Scroll) size = Vec2(sum.x + kScrollBar, std::min(sum.y, 100.0f));
  }
  if (n.opts.width >= 0.0f) size.x = n.opts.width;
  if (n.opts.height >= 0.0f) size.y = n.opts.height;
  n.natural = size;
  return size;
}

// Gives the node its final rectangle, copies it to the record and divides the inside among the
// children. Rectangles are in screen coordinates throughout, because each root starts from its
// context's rootRect.
void Gui::arrange(int idx, const Rect& r) {
  nodes_[idx].rect = r;
  Node n = nodes_[idx];  // copy: children are arranged by index below
  if (n.rec >= 0) recs_[n.rec].rect = r;
  if (n.type == NodeType::Control || n.type == NodeType::Space || n.type == NodeType::Flexible) return;

  Rect inner{r.x + n.padding, r.y + n.padding, r.width - 2 * n.padding, r.height - 2 * n.padding};
  const bool row = n.type == NodeType::Horizontal;
  if (n.type == NodeType::Scroll) {
    Vec2 content(0.0f);
    int prevReal = 0;
    for (int ch : n.children) {
      const bool real = nodes_[ch].type != NodeType::Space && nodes_[ch].type != NodeType::Flexible;
      content.y += nodes_[ch].natural.y + ((real && prevReal) ? kGap : 0.0f);
      content.x = std::max(content.x, nodes_[ch].natural.x);
      prevReal = real;
    }
    // Content taller than the view gives up the width of the scroll bar.
    const float w = content.y > inner.height ? inner.width - kScrollBar : inner.width;
    // Kept for the next pass, where beginScrollView limits the offset with it.
    scrollContent_[n.id] = Vec2(std::max(content.x, w), content.y);
    // Children are placed in a rectangle as tall as the content and moved by the offset, so those
    // outside the view end up beyond its edges and are clipped.
    inner = {inner.x - n.scroll.x, inner.y - n.scroll.y, w, std::max(content.y, inner.height)};
  }

  float used = 0.0f;
  int flexibles = 0, expanders = 0, prevReal = 0;
  std::vector<float> gaps;
  for (int ch : n.children) {
    const Node& c = nodes_[ch];
    const bool real = c.type != NodeType::Space && c.type != NodeType::Flexible;
    gaps.push_back((real && prevReal) ? kGap : 0.0f);
    prevReal = real;
    used += (row ? c.natural.x : c.natural.y) + gaps.back();
    if (c.type == NodeType::Flexible) ++flexibles;
    else if (row ? c.expandW : c.expandH) ++expanders;
  }
  // Slack along the main axis; never negative, so children that do not fit keep their size and run
  // over the edge. In a row 300 wide, stretching buttons of 60 and 80 with a gap of 4 leave 156
  // and become 138 and 158. With a flexible space between them there is no gap: it takes all 160
  // and the buttons keep 60 and 80.
  const float extra = std::max(0.0f, (row ? inner.width : inner.height) - used);
  float cursor = row ? inner.x : inner.y;
  for (size_t k = 0; k < n.children.size(); ++k) {
    const int ch = n.children[k];
    const Node& c = nodes_[ch];
    float main = row ? c.natural.x : c.natural.y;
    // Flexible space takes all the slack when present; otherwise stretching controls share it.
    if (c.type == NodeType::Flexible) main += extra / flexibles;
    else if (!flexibles && (row ? c.expandW : c.expandH)) main += extra / expanders;
    cursor += gaps[k];
    Rect cr;
    if (row) {
      // Across the main axis a stretching child fills the group, and others keep their wanted size
      // at the top or left edge.
      const float h = c.expandH ? inner.height : c.natural.y;
      cr = {cursor, inner.y, main, h};
    } else {
      const float w = c.expandW ? inner.width : c.natural.x;
      cr = {inner.x, cursor, w, main};
    }
    arrange(ch, cr);
    cursor += main;
  }
}

void Gui::resolveLayout() {
  // Each area, window or scroll view with laid-out content has its own root and is resolved alone.
  // The root's rectangle is given, so its measured size does not change it.
  for (int root : roots_) {
    const Rect r = nodes_[root].rect;
    measure(root);
    arrange(root, r);
  }
}

}  // namespace stomp
