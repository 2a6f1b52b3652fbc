#pragma once
// The 1280 x 720 GL window of a windowed benchmark: on the display, or without one on a
// private Xvfb (Mesa's software rasteriser) kept for the whole run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/render/VirtualDisplay.h"
#include "platform/render/Window.h"

namespace stomp::bench {

// Opens `window`; false, with the benchmark skipped and why, when there is nothing to draw on.
inline bool openBenchWindow(benchmark::State& state, Window& window) {
  static std::unique_ptr<VirtualDisplay> display;
  static bool tried = false;
  if (!tried) {
    tried = true;
    if (!std::getenv("DISPLAY")) {
      display = std::make_unique<VirtualDisplay>();
      if (!display->start(1280, 720)) display.reset();
    }
  }
  if (!std::getenv("DISPLAY") && !display) {
    state.SkipWithError(VirtualDisplay::available() ? "Xvfb would not start; nothing to draw on"
                                                    : "no DISPLAY and no Xvfb on PATH; windowed drawing not measured");
    return false;
  }
  WindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  if (!window.open(o)) {
    state.SkipWithError("cannot open a GL 3.3 window");
    return false;
  }
  return true;
}

}  // namespace stomp::bench
