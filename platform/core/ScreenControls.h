#pragma once
// What the window lets the game switch, per runtime (rt.service<ScreenControls>()): the
// windowed program fills it in; headless it stays empty and the switches do nothing.
#include <functional>

namespace stomp {

/// The window switches a runtime's game may use (rt.service<ScreenControls>()).
struct ScreenControls {
  /// Full screen on and off; empty when there is no window.
  std::function<void()> fullscreenToggle;
  /// Switches full screen when a window set the switch; false (nothing happens) otherwise.
  bool toggleFullscreen() const {
    if (!fullscreenToggle) return false;
    fullscreenToggle();
    return true;
  }
};

}  // namespace stomp
