#pragma once
// Frames the GUI pass (beginGui/endGui), feeds the pointer to widgets and immediate-mode
// controls, and draws both after the 3D scene: windowed through Dear ImGui's draw lists,
// headless not at all (but every control and visible widget is still recorded and dumpable).
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/gui/Gui.h"
#include "platform/gui/Widgets.h"

struct ImGuiContext;

namespace stomp {

/// A visible widget as the last pass saw it. It names the widget by component id: a scene
/// unload frees widgets between passes, and a stale snapshot must not reach them.
struct WidgetSnapshot {
  /// The widget's class name ("Button", "Label" …).
  std::string kind;
  /// Where it is on screen, in pixels.
  Rect rect;
  /// The text it shows.
  std::string text;
  /// It takes presses.
  bool enabled = true;
  /// It is a button (scripts may click it).
  bool button = false;
  uint64_t widget = 0;  ///< component id; resolves to nothing once the widget is destroyed
};

/// Runs the GUI pass: immediate-mode controls and widgets, drawn by ImGui when windowed, recorded for dumps and scripts.
class GuiSystem : public RuntimeSystem {
 public:
  /// A GUI pass with no window (recording only).
  GuiSystem();
  ~GuiSystem() override;

  void beginGui(Runtime& rt) override;
  void endGui(Runtime& rt) override;
  void beforeComponentGui(Runtime&, Component&) override { gui_.resetState(); }

  /// Sets up ImGui's SDL2 and OpenGL 3 back ends on a window with a current GL 3.3 context.
  bool attachWindow(SDL_Window* window, void* glContext);
  /// Drops ImGui's back ends; drawing stops, recording goes on.
  void detachWindow();
  /// Has a window to draw into.
  bool windowed() const { return imgui_ != nullptr; }
  /// Window events; true when the GUI took it (text typed into a focused field).
  bool processEvent(const SDL_Event& e);

  /// For scripts and tests. click presses, in the next GUI pass, the enabled immediate-mode button
  /// or interactable widget Button showing exactly this text in the last pass (false: none).
  bool click(std::string_view text);
  /// Types into the focused text field, or the only text field when none is focused.
  bool typeText(std::string_view text);
  /// One line per recorded control and visible widget: kind, rectangle, text, enabled.
  std::string dump() const;
  /// The controls recorded in the last pass.
  const std::vector<GuiControl>& controls() const { return gui_.controls(); }
  /// The widgets visible in the last pass.
  const std::vector<WidgetSnapshot>& widgets() const { return widgets_; }
  /// First recorded control of a kind showing this text (null: none).
  const GuiControl* findControl(std::string_view kind, std::string_view text) const;
  /// The immediate-mode GUI components draw with.
  Gui& gui() { return gui_; }

  /// A line of diagnostics drawn above everything (the frame-time overlay); empty: none.
  void setOverlay(std::string text) { overlay_ = std::move(text); }
  /// The overlay line; empty when none.
  const std::string& overlay() const { return overlay_; }

  /// Draws the last pass (widgets, then the immediate-mode controls above them).
  void paint(Painter& p) const;

  /// A game controller's focus: the d-pad moves it between the buttons and toggles on screen
  /// (widgets and immediate-mode ones alike), A presses the one it is on. Empty rect: none.
  Rect padFocus() const { return focusRect_; }
  /// Text of the control the pad's focus is on; empty when none.
  std::string padFocusText() const { return focusText_; }

 private:
  // A live widget by component id (null once destroyed or when it is not a widget).
  Widget* widgetById(uint64_t id) const;
  // Fills visible_ with the shown widgets of rt, in draw order.
  void collectVisible(Runtime& rt);
  void pointerToWidgets(Runtime& rt);
  // The pad's shortcuts, focus moves and presses for this pass.
  void padNavigation(Runtime& rt);

  Gui gui_;
  std::vector<WidgetSnapshot> widgets_;
  std::vector<Widget*> visible_;  // this pass only, never kept across frames
  Runtime* runtime_ = nullptr;
  std::string pendingWidgetClick_;
  std::string overlay_;
  uint64_t pressedWidget_ = 0;
  uint64_t focusWidget_ = 0;  // the focused widget's id, or 0 for an immediate-mode control
  std::string focusText_;     // the focused item's text (how an immediate-mode control is found)
  Rect focusRect_;
  Vec2 screen_{1280.0f, 720.0f};
  uint32_t hot_ = 0;

  ImGuiContext* imgui_ = nullptr;
  SDL_Window* window_ = nullptr;
  struct Textures;
  std::unique_ptr<Textures> textures_;
};

}  // namespace stomp
