#pragma once
// The game's one window: SDL2 with an OpenGL 3.3 core context. Events become Input state, and
// every raw event is also handed on (the GUI wants them). The renderer draws into this
// context; ImGui draws into it too (sdlWindow(), glContext()). Nothing here swaps on its own:
// the frame loop calls swap() after the GUI pass.
#include <SDL.h>

#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace stomp {

class Input;

/// How the game window opens.
struct WindowOptions {
  /// Title bar text.
  std::string title = "Stomptown";
  /// Width in pixels.
  int width = 1280;
  /// Height in pixels.
  int height = 720;
  /// The player may resize it.
  bool resizable = true;
  /// Opens full screen (desktop resolution).
  bool fullscreen = false;
  /// Waits for the display's refresh on each swap.
  bool vsync = true;
  /// Opens without showing (tests and benchmarks).
  bool hidden = false;
};

/// The SDL window with its OpenGL 3.3 core context.
class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its context current; false (with the reason logged) when there
  /// is no display or no GL 3.3.
  bool open(const WindowOptions& options = {});
  /// Closes the window and its context.
  void close();
  /// A window is open.
  bool isOpen() const { return window_ != nullptr; }

  /// Drains pending events into input and forward. Returns false once the window was asked to
  /// close (also kept in closeRequested()).
  bool pollEvents(Input& input, const std::function<void(const SDL_Event&)>& forward = {});
  /// The player or the system asked to close the window.
  bool closeRequested() const { return closeRequested_; }
  /// Applies one event to input; public so tests can feed synthetic events.
  void handleEvent(const SDL_Event& e, Input& input);

  /// Shows the frame drawn.
  void swap();
  /// Makes its GL context current on this thread.
  void makeCurrent();
  /// The SDL window; null when closed.
  SDL_Window* sdlWindow() const { return window_; }
  /// The GL context; null when closed.
  void* glContext() const { return context_; }

  /// Drawable size in pixels (what the renderer and GUI use).
  Vec2 size() const;

  /// Is full screen.
  bool fullscreen() const { return fullscreen_; }
  /// Goes full screen (desktop resolution) or back to the window.
  void setFullscreen(bool on);
  /// Switches between full screen and the window.
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  /// Waits for the display's refresh on each swap.
  bool vsync() const { return vsync_; }
  /// False when the driver refuses the swap interval.
  bool setVsync(bool on);

  /// GL_RENDERER of the context, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  std::string glRenderer() const;

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoInit_ = false;
  bool closeRequested_ = false;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

}  // namespace stomp
