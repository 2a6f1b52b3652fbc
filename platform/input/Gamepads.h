#pragma once
// Game controllers through SDL's game controller API: every pad plugged in (at start or
// later) is opened, and its buttons, left stick and right trigger go into Input. Pulling a
// pad out releases whatever it held. The window's event loop hands each SDL event to
// handleEvent; tests drive SDL's virtual joysticks through the same path.
#include <SDL.h>

#include <vector>

#include "platform/core/Math.h"

namespace stomp {

class Input;

/// The game controllers SDL sees, fed into Input as one merged pad.
class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  /// Starts SDL's game controller subsystem and opens the pads already attached (their
  /// device-added events also arrive, and are ignored for pads already open). False, with the
  /// reason logged, when SDL refuses.
  bool start();
  /// Closes every pad and SDL's game controller subsystem.
  void stop();
  /// Device added or removed, button, stick and trigger events; anything else is ignored.
  void handleEvent(const SDL_Event& e, Input& input);
  /// Pads open now.
  int connected() const { return static_cast<int>(pads_.size()); }

  static constexpr float kDeadZone = 0.2f;     ///< of the stick's reach
  static constexpr float kTriggerDown = 0.5f;  ///< of the trigger's travel; released below 0.3

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool buttons[16] = {};
    Vec2 stick{0.0f};
    bool trigger = false;
  };
  void open(int deviceIndex, Input& input);
  void close(SDL_JoystickID id, Input& input);
  // Writes the merged state of every open pad into input.
  void publish(Input& input) const;

  std::vector<Pad> pads_;
  bool started_ = false;
};

}  // namespace stomp
