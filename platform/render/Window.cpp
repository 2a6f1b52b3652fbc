/*
 * Owns an SDL window with an OpenGL 3.3 core context and turns its events into Input state. open()
 * acquires the video subsystem, the window and the context in that order; close() releases them in
 * reverse and tests each one, so it also serves a half-finished open(), a repeated call and the
 * destructor. In a frame, pollEvents() drains the queue and swap() presents the picture. A quit
 * event destroys nothing: it sets a flag that pollEvents() reports, and the caller decides when to
 * close.
 */
#include "platform/render/Window.h"

// Must come before SDL_opengl.h, which declares the extension functions only when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL_opengl.h>
#include <malloc.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace stomp {

namespace {
constexpr int kVideoAttempts = 20;
constexpr Uint32 kVideoRetryMs = 250;
}  // namespace

Window::~Window() { close(); }

bool Window::open(const WindowOptions& o) {
  // An open window is kept as it is, and the new options are ignored.
  if (window_) return true;
  // Mesa's software rasteriser allocates and frees large vertex buffers every draw; letting
  // the allocator keep freed memory instead of returning it spares a storm of page faults
  // (about 15 -> 25 frames per second on the 2,000-mesh benchmark).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Process-wide, like the other settings here: the heap's free top is returned only beyond 256
  // MiB, and each growth asks for 64 MiB extra.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
  // A display may refuse one connection and answer the next (a loaded X server, one still
  // starting): try again for about five seconds, when a display is named at all.
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const int attempts = (x && *x) || (wayland && *wayland) ? kVideoAttempts : 1;
  for (int attempt = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt) {
    // Tested before the delay, so 20 attempts sleep 19 times, 4.75 seconds in all, and a single
    // attempt fails without waiting.
    if (attempt >= attempts) {
      Log::error(std::string("window: no video device (") + SDL_GetError() + ")");
      return false;
    }
    if (attempt == 1) Log::info(std::string("window: the display did not answer (") + SDL_GetError() + "); trying again");
    SDL_Delay(kVideoRetryMs);
  }
  // Recorded at once, so that close() balances the initialisation even when a later step fails.
  videoInit_ = true;
  // SDL reads these attributes when it creates the window and context, so they must be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!window_) {
    Log::error(std::string("window: cannot open (") + SDL_GetError() + ")");
    close();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::error(std::string("window: no OpenGL 3.3 core context (") + SDL_GetError() + ")");
    close();
    return false;
  }
  SDL_GL_MakeCurrent(window_, context_);
  fullscreen_ = o.fullscreen;
  // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent.
  setVsync(o.vsync);
  // A request left from an earlier window would make the first pollEvents() return false.
  closeRequested_ = false;
  Log::info("window " + std::to_string(o.width) + "x" + std::to_string(o.height) + " on " + glRenderer());
  return true;
}

void Window::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

void Window::handleEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a held key reaches Input as one press and one release.
      if (e.key.repeat) break;
      // Keys go by SDL's names, such as "Left Shift", and follow the keyboard layout, not the
      // physical position.
      input.setKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) input.setMouseButton(MouseButton::Left, down);
      else if (e.button.button == SDL_BUTTON_RIGHT) input.setMouseButton(MouseButton::Right, down);
      else if (e.button.button == SDL_BUTTON_MIDDLE) input.setMouseButton(MouseButton::Middle, down);
      break;
    }
    case SDL_MOUSEMOTION: {
      // Window points to drawable pixels, so the mouse matches what is drawn on high-DPI.
      Vec2 scale(1.0f);
      if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        const Vec2 px = size();
        // A 1280x720 window with a 2560x1440 drawable gives a scale of 2, so (100, 50) becomes
        // (200, 100). A zero-sized window keeps 1 and avoids dividing by zero.
        if (ww > 0 && wh > 0) scale = px / Vec2(ww, wh);
      }
      input.setMousePosition(Vec2(e.motion.x, e.motion.y) * scale);
      break;
    }
    case SDL_MOUSEWHEEL:
      // With flipped (natural) scrolling SDL reports the opposite sign, so it is negated back.
      input.addWheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      break;
    default:
      break;
  }
}

bool Window::pollEvents(Input& input, const std::function<void(const SDL_Event&)>& forward) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handleEvent(e, input);
    // The listener gets every event after Input has, including key repeats and types ignored
    // above.
    if (forward) forward(e);
  }
  return !closeRequested_;
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::makeCurrent() {
  if (window_) SDL_GL_MakeCurrent(window_, context_);
}

Vec2 Window::size() const {
  if (!window_) return Vec2(0.0f);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return Vec2(w, h);
}

void Window::setFullscreen(bool on) {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning(std::string("window: full screen refused (") + SDL_GetError() + ")");
    return;
  }
  // Reached only on success, so a refusal leaves the flag at the mode still in force.
  fullscreen_ = on;
}

bool Window::setVsync(bool on) {
  if (!window_) return false;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) {
    vsync_ = false;
    return false;
  }
  vsync_ = on;
  return true;
}

std::string Window::glRenderer() const {
  if (!context_) return {};
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString can return null, from which a std::string must not be built.
  return s ? s : "";
}

}  // namespace stomp
