/*
 * Runs one frame of the GUI over two sources: retained widgets from the runtime's registry and the
 * immediate-mode controls recorded by `gui_`. The frame is a bracket: beginGui opens the pass,
 * gathers widgets and delivers scripted clicks, pad and mouse input; components then describe
 * their controls; endGui closes the pass, snapshots the widgets and, with a window attached,
 * paints through a Painter into ImGui's draw list. Without a window the same path runs up to the
 * painting, so clicks and dumps work headless. State that outlives a frame names widgets by id
 * rather than by pointer, and widgetById checks that they still exist.
 */
#include "platform/gui/GuiSystem.h"

#include <GL/gl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/gui/Fonts.h"
#include "platform/input/Input.h"
#include "platform/render/Registry.h"

namespace stomp {

// [SECTION] ImGui painter

namespace {

// Channels are clamped before rounding, so a tint pushed above 1 saturates at 255 instead of
// spilling into the next channel's bits. For example 0.5 becomes 0.5 * 255 + 0.5 = 128.
ImU32 toColor(const Vec4& c) {
  auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Relies on TextAlign running row by row with three columns to a row: value 5 gives column 2, row
// 1, so right-aligned at middle height. A text 40 wide centred in a 100 wide rectangle starts 30
// in; one wider than the rectangle gets a negative offset and sticks out equally on both sides.
Vec2 alignedOrigin(const Rect& r, Vec2 size, TextAlign a) {
  const int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
  const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - size.x) * 0.5f : r.x + r.width - size.x;
  const float y = row == 0 ? r.y : row == 1 ? r.y + (r.height - size.y) * 0.5f : r.y + r.height - size.y;
  // Whole pixels keep the glyphs from being blurred by filtering between texels.
  return {std::floor(x), std::floor(y)};
}

}  // namespace

// GL textures made on demand, one per Image address, and kept until this object is destroyed. A
// new upload is triggered by the address of the pixel buffer, not by its contents.
struct GuiSystem::Textures {
  struct Entry {
    GLuint tex = 0;
    const uint8_t* data = nullptr;
  };
  std::unordered_map<const Image*, Entry> cache;
  ImTextureID get(const Image* img) {
    Entry& e = cache[img];
    // The pixel buffer is still the one uploaded last time, so no GL upload is needed. When the
    // image has a new buffer, the same texture name is filled again below, with the new size.
    if (e.tex && e.data == img->rgba.data()) return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(e.tex));
    if (!e.tex) glGenTextures(1, &e.tex);
    glBindTexture(GL_TEXTURE_2D, e.tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Unpack alignment is GL state shared with other uploads; 1 states that the rows follow each
    // other without padding, whatever was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img->width, img->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img->rgba.data());
    e.data = img->rgba.data();
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(e.tex));
  }
  // Needs the GL context current if anything was uploaded. With an empty cache it makes no GL
  // call, which lets a headless system be destroyed without a context.
  ~Textures() {
    for (auto& [_, e] : cache)
      if (e.tex) glDeleteTextures(1, &e.tex);
  }
};

namespace {

// Painter that appends to an ImGui draw list it does not own; the list must outlive the painter.
// Textures come through a function, so the painter knows nothing of how they are cached.
class ImGuiPainter : public Painter {
 public:
  ImGuiPainter(ImDrawList* dl, std::function<ImTextureID(const Image*)> tex) : dl_(dl), tex_(std::move(tex)) {}
  void fillRect(const Rect& r, const Vec4& c, float rounding) override {
    dl_->AddRectFilled({r.x, r.y}, {r.x + r.width, r.y + r.height}, toColor(c), rounding);
  }
  void strokeRect(const Rect& r, const Vec4& c, float t) override {
    dl_->AddRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, toColor(c), 0.0f, 0, t);
  }
  void fillCircle(Vec2 c, float radius, const Vec4& col) override { dl_->AddCircleFilled({c.x, c.y}, radius, toColor(col), 32); }
  // A missing or invalid image still shows, as a plain rectangle in the tint. `uv` is an origin
  // and a size, while ImGui wants two corners, hence the sums.
  void image(const Rect& r, const Image* img, const Vec4& tint, const Rect& uv) override {
    if (!img || !img->valid()) {
      fillRect(r, tint, 0.0f);
      return;
    }
    dl_->AddImage(tex_(img), {r.x, r.y}, {r.x + r.width, r.y + r.height}, {uv.x, uv.y}, {uv.x + uv.width, uv.y + uv.height},
                  toColor(tint));
  }
  // Draws a clockwise pie slice, starting at the top, as a fan of triangles around the centre. The
  // rim is the ellipse inscribed in `r`, and a picture is mapped as if stretched over the whole of
  // `r`. A fraction of 0.25 gives 16 segments that end at the right-hand side.
  void radialFill(const Rect& r, const Image* img, const Vec4& tint, float fraction) override {
    const bool textured = img && img->valid();
    if (textured) dl_->PushTextureID(tex_(img));
    // Without a picture the triangles are drawn with the font atlas still bound, so their texture
    // coordinates must point at its white pixel for the tint to come out unchanged.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const int segs = std::max(3, static_cast<int>(std::ceil(64.0f * fraction)));
    const Vec2 c = r.center(), rad(r.width * 0.5f, r.height * 0.5f);
    const ImU32 col = toColor(tint);
    auto uvAt = [&](Vec2 p) { return textured ? ImVec2((p.x - r.x) / r.width, (p.y - r.y) / r.height) : white; };
    // The reservation must match what is written below exactly: the centre plus segs + 1 rim
    // points, and three indices per triangle. For 16 segments that is 18 vertices and 48 indices.
    dl_->PrimReserve(segs * 3, segs + 2);
    // Read after PrimReserve, which may restart the vertex numbering, and before the first
    // PrimWriteVtx, which advances it.
    const ImDrawIdx base = static_cast<ImDrawIdx>(dl_->_VtxCurrentIdx);
    dl_->PrimWriteVtx({c.x, c.y}, uvAt(c), col);
    for (int i = 0; i <= segs; ++i) {
      const float a = fraction * 6.2831853f * static_cast<float>(i) / static_cast<float>(segs);
      // Screen y grows downwards, so angle 0 with -cos is the top and growing angles turn
      // clockwise.
      const Vec2 p = c + Vec2(std::sin(a) * rad.x, -std::cos(a) * rad.y);
      dl_->PrimWriteVtx({p.x, p.y}, uvAt(p), col);
    }
    for (int i = 0; i < segs; ++i) {
      dl_->PrimWriteIdx(base);
      dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
      dl_->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 + i));
    }
    if (textured) dl_->PopTextureID();
  }
  // Measures with the same wrap width it draws with, so the whole wrapped block is what gets
  // aligned; a wrap of 0 means no wrapping.
  void text(const Rect& r, std::string_view t, const TextStyle& s) override {
    if (t.empty()) return;
    ImFont* f = guiFont(s.font);
    const float wrap = s.wordWrap ? r.width : 0.0f;
    const Vec2 size = measureText(t, s.size, wrap);
    const Vec2 o = alignedOrigin(r, size, s.align);
    dl_->AddText(f, s.size, {o.x, o.y}, toColor(s.color), t.data(), t.data() + t.size(), wrap);
  }
  // The final true intersects the rectangle with the clip already in force, so a nested clip can
  // narrow the visible part but not widen it.
  void pushClip(const Rect& r) override { dl_->PushClipRect({r.x, r.y}, {r.x + r.width, r.y + r.height}, true); }
  void popClip() override { dl_->PopClipRect(); }

 private:
  ImDrawList* dl_;
  std::function<ImTextureID(const Image*)> tex_;
};

// A disabled control keeps its colours and loses half its opacity.
Vec4 dim(Vec4 c, bool enabled) { return enabled ? c : Vec4(c.r, c.g, c.b, c.a * 0.5f); }

// Chooses the drawing by the control's kind string. A kind without a branch, such as "scrollview",
// draws nothing itself.
void paintControl(Painter& p, const GuiControl& c, bool hot) {
  const GuiStyle& s = c.style;
  TextStyle ts;
  ts.font = s.font;
  ts.size = s.fontSize;
  ts.color = dim(s.textColor * c.content, c.enabled);
  ts.align = s.alignment;
  ts.wordWrap = s.wordWrap;
  // Padding comes off both sides: with 4 pixels, a 100 by 30 control leaves 92 by 22 for its
  // content.
  const Rect inner{c.rect.x + s.padding, c.rect.y + s.padding, c.rect.width - 2 * s.padding, c.rect.height - 2 * s.padding};
  // A valid picture replaces the colours, hover colour included, and is tinted by the control's
  // background colour. Otherwise the hover colour applies when it has some opacity, and a fully
  // transparent result draws nothing.
  auto background = [&](bool hover) {
    const Vec4 bg = (hover && s.hoverBackground.a > 0.0f) ? s.hoverBackground : s.background;
    if (s.backgroundImage && s.backgroundImage->valid())
      p.image(c.rect, s.backgroundImage.get(), dim(c.background, c.enabled), {0, 0, 1, 1});
    else if (bg.a > 0.0f)
      p.fillRect(c.rect, dim(bg * c.background, c.enabled), 3.0f);
  };
  auto text = [&](const Rect& r, std::string_view t) {
    p.text(r, t, ts);
    if (s.bold) p.text({r.x + 1.0f, r.y, r.width, r.height}, t, ts);
  };
  if (c.kind == "label") {
    text(inner, c.text);
  } else if (c.kind == "box" || c.kind == "group" || c.kind == "area") {
    background(false);
    text(inner, c.text);
  } else if (c.kind == "button") {
    background(hot && c.enabled);
    text(inner, c.text);
  } else if (c.kind == "textfield") {
    background(false);
    p.strokeRect(c.rect, dim(c.focused ? Vec4(0.9f, 0.8f, 0.2f, 1.0f) : Vec4(0.4f, 0.4f, 0.45f, 1.0f), c.enabled), 1.0f);
    text(inner, c.text);
    if (c.focused) {
      // The caret stands one pixel after the text. The text is aligned again here with its
      // measured width; for an empty field that width is 0, so the caret marks where typing will
      // start.
      const Vec2 t = measureText(c.text, s.fontSize);
      const Vec2 o = alignedOrigin(inner, {t.x, s.fontSize}, s.alignment);
      p.fillRect({o.x + t.x + 1.0f, o.y, 2.0f, s.fontSize * 1.1f}, ts.color, 0.0f);
    }
  } else if (c.kind == "toggle") {
    // The box is a square no taller than the control. With a 14 pixel font in a 30 pixel high
    // control its side is 16, it sits 7 pixels down, and the mark inside is 10 by 10.
    const float b = std::min(c.rect.height, s.fontSize + 2.0f);
    const Rect box{c.rect.x, c.rect.y + (c.rect.height - b) * 0.5f, b, b};
    p.fillRect(box, dim(Vec4(0.1f, 0.1f, 0.12f, 0.9f) * c.background, c.enabled), 2.0f);
    p.strokeRect(box, ts.color, 1.0f);
    if (c.value > 0.5f) p.fillRect({box.x + 3, box.y + 3, b - 6, b - 6}, ts.color, 1.0f);
    text({c.rect.x + b + 4.0f, c.rect.y, c.rect.width - b - 4.0f, c.rect.height}, c.text);
  } else if (c.kind == "slider") {
    const Rect track{c.rect.x, c.rect.y + c.rect.height * 0.5f - 2.0f, c.rect.width, 4.0f};
    p.fillRect(track, dim(Vec4(0.15f, 0.15f, 0.18f, 1.0f) * c.background, c.enabled), 2.0f);
    // The knob is 10 pixels wide, so its left edge travels over the width less 10 and it stays on
    // the track for values from 0 to 1. On a 200 wide slider, 0.5 puts it 95 pixels in.
    p.fillRect({c.rect.x + (c.rect.width - 10.0f) * c.value, c.rect.y, 10.0f, c.rect.height},
               dim(Vec4(0.85f, 0.85f, 0.9f, 1.0f) * c.background, c.enabled), 2.0f);
  } else if (c.kind == "texture") {
    // The tint is used undimmed, so a picture looks the same whether its control is enabled or
    // not.
    if (c.image && c.image->valid()) p.image(c.rect, c.image.get(), c.background, {0, 0, 1, 1});
    else p.fillRect(c.rect, c.background, 0.0f);
  } else if (c.kind == "window") {
    background(false);
    p.fillRect({c.rect.x, c.rect.y, c.rect.width, 20.0f}, dim(Vec4(0.2f, 0.22f, 0.3f, 1.0f) * c.background, c.enabled), 3.0f);
    // The title is centred in the 20 pixel bar whatever alignment the window's style asks for.
    TextStyle title = ts;
    title.align = TextAlign::MiddleCenter;
    p.text({c.rect.x, c.rect.y, c.rect.width, 20.0f}, c.text, title);
  }
}

std::string fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::round(v * 10.0f) / 10.0f);
  return buf;
}

std::string line(std::string_view kind, const Rect& r, std::string_view text, bool enabled) {
  std::string s(kind);
  s += " rect=(" + fmt(r.x) + "," + fmt(r.y) + "," + fmt(r.width) + "," + fmt(r.height) + ") text=\"";
  s += text;
  s += "\" enabled=";
  s += enabled ? "true" : "false";
  return s;
}

}  // namespace

// [SECTION] system

GuiSystem::GuiSystem() : textures_(std::make_unique<Textures>()) {}

// Releases the window side while the GL context can still be made use of, so the owner must
// destroy this object before that context.
GuiSystem::~GuiSystem() { detachWindow(); }

// Attaching again first detaches the old window. On failure `imgui_` stays null, which is what the
// other methods test to know they are headless.
bool GuiSystem::attachWindow(SDL_Window* window, void* glContext) {
  if (imgui_) detachWindow();
  if (!window || !glContext) {
    Log::error("GUI: attachWindow needs a window and its GL context; staying headless");
    return false;
  }
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // Built on the shared atlas, so drawn glyphs match the ones text was measured with.
  imgui_ = ImGui::CreateContext(&guiFontAtlas());
  // CreateContext leaves an already current context in place, so the new one must be selected
  // before the back ends start: they attach themselves to the current context.
  ImGui::SetCurrentContext(imgui_);
  ImGui::GetIO().IniFilename = nullptr;  // nothing of ours is laid out by ImGui itself
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    Log::error("GUI: ImGui back ends failed to start on this window; staying headless");
    ImGui::DestroyContext(imgui_);
    imgui_ = nullptr;
    ImGui::SetCurrentContext(previous);
    return false;
  }
  window_ = window;
  return true;
}

// Runs in reverse order of attaching: the back ends keep their data in the ImGui context, so they
// shut down before it is destroyed. The fresh, empty texture cache makes a later attachWindow
// upload pictures again. Does nothing when headless.
void GuiSystem::detachWindow() {
  if (!imgui_) return;
  ImGui::SetCurrentContext(imgui_);
  textures_ = std::make_unique<Textures>();  // frees GL textures while the context is current
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(imgui_);
  imgui_ = nullptr;
  window_ = nullptr;
}

// ImGui's back end sees the event first, but its answer is not used. The result is true just for
// typed text that a focused field accepted; for other events the caller gets false and may pass
// them on.
bool GuiSystem::processEvent(const SDL_Event& e) {
  if (imgui_) {
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplSDL2_ProcessEvent(&e);
  }
  if (e.type == SDL_TEXTINPUT) return gui_.focusedField() != 0 && gui_.queueText(e.text.text);
  return false;
}

// Turns a stored id back into a widget. Gives null for id 0, before the first beginGui, for a
// destroyed component and for one that is not a Widget, so callers may hold ids across frames.
Widget* GuiSystem::widgetById(uint64_t id) const {
  if (!id || !runtime_) return nullptr;
  Component* c = runtime_->componentById(id);
  return c && !c->destroyed() ? dynamic_cast<Widget*>(c) : nullptr;
}

// Leaves `visible_` sorted from bottom to top: it is painted forwards and searched backwards for
// what lies under the pointer.
void GuiSystem::collectVisible(Runtime& rt) {
  visible_.clear();
  for (Widget* w : Registry<Widget>::of(rt).items())
    if (!w->destroyed() && w->visible()) visible_.push_back(w);
  // Ids follow creation, so ties keep creation order whatever order the widgets woke in.
  std::sort(visible_.begin(), visible_.end(),
            [](const Widget* a, const Widget* b) { return a->order != b->order ? a->order < b->order : a->id() < b->id(); });
}

// A press captures the topmost interactable widget under the pointer, and that widget then
// receives the drag and the release even when the pointer has left it. A control of the
// immediate-mode pass under the pointer keeps the press from reaching widgets.
void GuiSystem::pointerToWidgets(Runtime& rt) {
  const Input& in = rt.input();
  const Vec2 m = in.mousePosition();
  if (in.getMouseButtonDown(MouseButton::Left) && !gui_.pointerOverControl()) {
    for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
      Widget* w = *it;
      const Rect r = w->rect(screen_);
      if (w->isInteractable() && r.contains(m)) {
        pressedWidget_ = w->id();
        w->pointerDown(m, r);
        break;
      }
    }
  }
  // Looked up again by id because the widget may have been destroyed since the press, or by its
  // own pointerDown just now.
  Widget* pressed = widgetById(pressedWidget_);
  if (!pressed) {
    pressedWidget_ = 0;
    return;
  }
  const Rect r = pressed->rect(screen_);
  if (in.getMouseButton(MouseButton::Left) && in.mouseDelta() != Vec2(0.0f)) pressed->pointerDrag(m, r);
  // The second test ends the capture when the button is simply no longer held, even if no release
  // was reported in this frame.
  if (in.getMouseButtonUp(MouseButton::Left) || !in.getMouseButton(MouseButton::Left)) {
    // Cleared before the handler runs. A widget that was hidden or disabled while held loses the
    // press without a pointerUp; otherwise the last argument tells it whether the release was
    // inside.
    pressedWidget_ = 0;
    if (pressed->visible() && pressed->isInteractable()) pressed->pointerUp(m, r, r.contains(m));
  }
}

// The order matters: the pass must be open before components describe controls, and `visible_`
// must be gathered before scripted clicks, pad and mouse, which all search it.
void GuiSystem::beginGui(Runtime& rt) {
  runtime_ = &rt;
  screen_ = rt.screenSize();
  if (imgui_) {
    ImGui::SetCurrentContext(imgui_);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
  }
  gui_.beginPass(screen_, &rt.input(), &rt);

  collectVisible(rt);
  if (!pendingWidgetClick_.empty()) {
    // Taken out and cleared before any press, so a click queued from inside press() is kept for
    // the next frame.
    const std::string text = std::move(pendingWidgetClick_);
    pendingWidgetClick_.clear();
    bool found = false;
    for (size_t i = 0; i < visible_.size() && !found; ++i)
      if (auto* b = dynamic_cast<Button*>(visible_[i]); b && b->interactable && b->text == text) {
        // A scripted click lands where a pointer would: a button under a higher interactable
        // widget (a full-screen advert) is not pressed.
        const Vec2 centre = b->rect(screen_).center();
        bool covered = false;
        // Widgets after index i are drawn above it, so these are the ones that can cover the
        // button's centre.
        for (size_t j = i + 1; j < visible_.size() && !covered; ++j)
          covered = visible_[j]->isInteractable() && visible_[j]->rect(screen_).contains(centre);
        if (covered) Log::warning("GUI: widget button \"" + escapeForLog(text) + "\" is covered; the click is dropped");
        else b->press();
        found = true;
      }
    if (!found) Log::warning("GUI: widget button \"" + escapeForLog(text) + "\" is gone; the click is dropped");
  }
  padNavigation(rt);
  pointerToWidgets(rt);
}

// [SECTION] game controller

void GuiSystem::padNavigation(Runtime& rt) {
  // Moves a focus among buttons and toggles with the direction pad and activates the focused one
  // with A. The focus is remembered as a widget id or, for immediate-mode controls, as a text, and
  // is matched against a freshly gathered list here.
  const Input& in = rt.input();
  // Nothing to do (and nothing gathered) until a pad's button asks for it or a focus is held.
  bool asked = false;
  for (PadButton b : {PadButton::A, PadButton::RightTrigger, PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft,
                      PadButton::DpadRight})
    asked |= in.getPadButtonDown(b);
  if (!asked && !focusWidget_ && focusText_.empty()) {
    // An empty rectangle tells paint to draw no focus frame.
    focusRect_ = Rect{};
    return;
  }
  struct Item {
    Rect rect;
    std::string text;
    uint64_t widget;  // 0: an immediate-mode control of the last pass
  };
  // Filled completely before the focus is searched: `focus`, `first` and `best` point into it, and
  // adding an item later could leave them dangling.
  std::vector<Item> items;
  for (Widget* w : visible_)
    if (w->isInteractable() && (dynamic_cast<Button*>(w) || dynamic_cast<Toggle*>(w)))
      items.push_back({w->rect(screen_), w->shownText(), w->id()});
  // These come from the last finished pass, as the current one has no controls yet. Controls
  // without text are left out because text is what identifies them here.
  for (const GuiControl& c : gui_.controls())
    if ((c.kind == "button" || c.kind == "toggle") && c.enabled && c.interactive && !c.text.empty())
      items.push_back({c.rect, c.text, 0});
  // The focus follows its item (a widget by id, a control by text); gone, there is none.
  const Item* focus = nullptr;
  for (const Item& it : items)
    if (focusWidget_ ? it.widget == focusWidget_ : (!focusText_.empty() && it.widget == 0 && it.text == focusText_)) focus = &it;
  const auto setFocus = [&](const Item* it) {
    focus = it;
    focusWidget_ = it ? it->widget : 0;
    focusText_ = it ? it->text : std::string();
  };
  // Forgets the stored id and text too, so the focus does not jump back if the item reappears
  // later.
  if (!focus) setFocus(nullptr);
  // The first press lands where a menu's main button stands: middle, upper part.
  const auto home = [&]() -> const Item* {
    // On a 1280 by 720 screen this is the point (640, 288); the item whose centre is nearest wins,
    // and an empty list gives null.
    const Vec2 at(screen_.x * 0.5f, screen_.y * 0.4f);
    const Item* first = items.empty() ? nullptr : &items[0];
    for (const Item& it : items)
      if (glm::length(it.rect.center() - at) < glm::length(first->rect.center() - at)) first = &it;
    return first;
  };

  // Shortcuts first: the attack button takes A and the trigger whatever has the focus.
  bool shortcut = false;
  // One pad button presses at most one widget, the lowest in drawing order that lists it. Any such
  // press also stops A from activating the focused item further down.
  for (PadButton b : {PadButton::A, PadButton::RightTrigger}) {
    if (!in.getPadButtonDown(b)) continue;
    for (Widget* w : visible_)
      if (auto* button = dynamic_cast<Button*>(w); button && button->interactable &&
          std::find(button->padShortcuts.begin(), button->padShortcuts.end(), b) != button->padShortcuts.end()) {
        button->press();
        shortcut = true;
        break;
      }
  }

  static constexpr struct {
    PadButton button;
    Vec2 dir;
  } kMoves[] = {{PadButton::DpadUp, {0, -1}}, {PadButton::DpadDown, {0, 1}}, {PadButton::DpadLeft, {-1, 0}}, {PadButton::DpadRight, {1, 0}}};
  // Directions are handled in table order, so up and right pressed in the same frame make two
  // moves. With no focus yet, the first press just places it.
  for (const auto& m : kMoves) {
    if (!in.getPadButtonDown(m.button) || items.empty()) continue;
    if (!focus) {
      setFocus(home());
      continue;
    }
    // The nearest item that way, the offset across the way counting double.
    const Item* best = nullptr;
    float bestScore = 0.0f;
    for (const Item& it : items) {
      if (&it == focus) continue;
      const Vec2 d = it.rect.center() - focus->rect.center();
      // Swapping the direction's components gives the other axis: for down, (0, 1), the offset
      // across is measured along (1, 0).
      const float ahead = glm::dot(d, m.dir), across = std::abs(glm::dot(d, Vec2(m.dir.y, m.dir.x)));
      // Items behind the focus or level with it are not candidates.
      if (ahead < 1.0f) continue;
      // Moving right, an item 100 pixels straight ahead scores 100, while one 40 ahead and 40 to
      // the side scores 40 + 2 * 40 = 120, so the straight one is chosen.
      const float score = ahead + 2.0f * across;
      if (!best || score < bestScore) best = &it, bestScore = score;
    }
    // With nothing that way the focus stays where it is, without wrapping round.
    if (best) setFocus(best);
  }

  // Without a focus, A places one and activates nothing. A widget is pressed or switched directly;
  // an immediate-mode control has no object to call, so its click is queued by text.
  if (!shortcut && in.getPadButtonDown(PadButton::A)) {
    if (!focus) {
      setFocus(home());
    } else if (focus->widget) {
      Widget* w = widgetById(focus->widget);
      if (auto* b = dynamic_cast<Button*>(w)) b->press();
      else if (auto* t = dynamic_cast<Toggle*>(w)) t->setIsOn(!t->isOn());
    } else {
      gui_.queueClick(focus->text);
    }
  }
  focusRect_ = focus ? focus->rect : Rect{};
}

// Closing the pass comes first, because it resolves the layout and gives the controls their
// rectangles, which the hover search and the painting read.
void GuiSystem::endGui(Runtime& rt) {
  gui_.endPass();
  // Snapshot the widgets after onGUI and the clicks ran, as they will be drawn.
  // Records are rewritten in place, so their strings keep their room from frame to frame.
  collectVisible(rt);
  size_t n = 0;
  for (Widget* w : visible_) {
    // Grows the list when there are more widgets than before; the resize after the loop drops
    // surplus records from a fuller frame.
    if (n == widgets_.size()) widgets_.emplace_back();
    WidgetSnapshot& s = widgets_[n++];
    const bool button = dynamic_cast<Button*>(w) != nullptr;
    s.kind.assign(w->kind());
    s.rect = w->rect(screen_);
    w->writeShownText(s.text);
    // Just buttons can be reported as disabled; a plain text or picture takes no input anyway and
    // counts as enabled.
    s.enabled = w->isInteractable() || !button;
    s.button = button;
    s.widget = w->id();
  }
  widgets_.resize(n);
  // Plain pointers are dropped here, as widgets may be destroyed before the next frame.
  visible_.clear();
  hot_ = 0;
  const Vec2 m = rt.input().mousePosition();
  // No early exit: where controls overlap, the one recorded last becomes the hot one.
  for (const auto& c : gui_.controls())
    if (c.interactive && c.rect.contains(m)) hot_ = c.id;

  if (!imgui_) return;
  ImGui::SetCurrentContext(imgui_);
  // ImGui's background list needs no ImGui window, so the GUI is drawn straight onto the screen.
  ImGuiPainter p(ImGui::GetBackgroundDrawList(), [this](const Image* img) { return textures_->get(img); });
  paint(p);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Paints from back to front: widgets, immediate-mode controls, the pad's focus frame, then the
// overlay text. Widgets are found again by the id in their snapshot, so one destroyed since is
// skipped.
void GuiSystem::paint(Painter& p) const {
  for (const auto& w : widgets_)
    if (const Widget* widget = widgetById(w.widget)) widget->draw(p, w.rect);
  std::vector<const GuiControl*> order;
  for (const auto& c : gui_.controls()) order.push_back(&c);
  // Controls inside windows come after those outside, whatever their depth. Within either group
  // depth 5 is painted before depth 0, and equal depths keep the order in which they were
  // described.
  std::stable_sort(order.begin(), order.end(), [](const GuiControl* a, const GuiControl* b) {
    if ((a->window >= 0) != (b->window >= 0)) return a->window < 0;
    if (a->depth != b->depth) return a->depth > b->depth;  // lower depth on top
    return a->order < b->order;
  });
  for (const GuiControl* c : order) {
    if (c->clipped) p.pushClip(c->clip);
    paintControl(p, *c, c->id == hot_);
    if (c->clipped) p.popClip();
  }
  if (focusRect_.width > 0.0f) {
    // The frame stands 3 pixels outside the item, so a 100 by 30 button gets a 106 by 36 one.
    const Rect r{focusRect_.x - 3.0f, focusRect_.y - 3.0f, focusRect_.width + 6.0f, focusRect_.height + 6.0f};
    p.strokeRect(r, Vec4(1.0f, 0.85f, 0.1f, 1.0f), 3.0f);
  }
  if (!overlay_.empty()) {
    TextStyle ts;
    ts.size = 16.0f;
    ts.color = Vec4(1.0f, 1.0f, 0.6f, 1.0f);
    const Vec2 size = measureText(overlay_, ts.size);
    // Bottom left corner, 8 pixels from both edges: on a 720 high screen a text 20 high gives a
    // panel from 684 to 712.
    const Rect r{8.0f, screen_.y - size.y - 16.0f, size.x + 16.0f, size.y + 8.0f};
    p.fillRect(r, Vec4(0.0f, 0.0f, 0.0f, 0.7f), 3.0f);
    p.text({r.x + 8.0f, r.y + 4.0f, size.x, size.y}, overlay_, ts);
  }
}

// [SECTION] scripts and tests

const GuiControl* GuiSystem::findControl(std::string_view kind, std::string_view text) const {
  // The result points into the list of the last finished pass, so it must not be kept beyond the
  // end of the next one. Among equal controls the first described is returned.
  for (const auto& c : gui_.controls())
    if (c.kind == kind && c.text == text) return &c;
  return nullptr;
}

// Queues a click rather than performing it, trying immediate-mode controls before widget buttons.
// True means a match was found and queued; beginGui may still drop a widget click if the button is
// gone or covered by then.
bool GuiSystem::click(std::string_view text) {
  for (const auto& c : gui_.controls())
    if ((c.kind == "button" || c.kind == "toggle") && c.enabled && c.text == text) {
      gui_.queueClick(std::string(text));
      return true;
    }
  // The snapshot narrows the search to widgets shown last frame, while text and interactable state
  // are read from the live button.
  for (const auto& w : widgets_)
    if (auto* b = w.button ? dynamic_cast<const Button*>(widgetById(w.widget)) : nullptr;
        b && b->interactable && b->text == text) {
      pendingWidgetClick_ = std::string(text);
      return true;
    }
  return false;
}

// Hands the text to the pass, which picks the field; a refusal is logged and returned so a script
// notices that its typing went nowhere.
bool GuiSystem::typeText(std::string_view text) {
  if (gui_.queueText(text)) return true;
  Log::warning("GUI: no focused text field (and not exactly one) to type \"" + escapeForLog(text) + "\" into");
  return false;
}

// Lists controls in the order they were described, then widgets from bottom to top, marked by a
// "widget " prefix. Both show the last finished frame, not the one in progress.
std::string GuiSystem::dump() const {
  std::string out;
  for (const auto& c : gui_.controls()) {
    if ((c.kind == "group" || c.kind == "scrollview") && c.text.empty()) continue;  // layout scaffolding
    out += line(c.kind, c.rect, c.text, c.enabled) + "\n";
  }
  for (const auto& w : widgets_) out += line("widget " + w.kind, w.rect, w.text, w.enabled) + "\n";
  return out;
}

}  // namespace stomp
