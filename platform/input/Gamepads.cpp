/*
 * Turns SDL game controller events into one merged pad state for Input. handleEvent opens or
 * closes pads on device events and otherwise updates the Pad whose instance id matches; events
 * from a controller that is not open here are dropped. Each change ends in publish, which folds
 * the whole of pads_ into a single set of buttons, trigger and stick. start and stop bracket this
 * by holding SDL's game controller subsystem.
 */
#include "platform/input/Gamepads.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"

namespace stomp {

namespace {

// SDL's button of each of ours (the trigger is an axis and handled apart).
constexpr SDL_GameControllerButton kSdlButton[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,          SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,         SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
// An index into the table doubles as the slot in Pad::buttons and, cast in publish, as the
// PadButton value, so the table's order must follow that enum.
constexpr int kMapped = static_cast<int>(sizeof kSdlButton / sizeof kSdlButton[0]);

// Sint16 reaches down to -32768, which divides to just below -1; the clamp brings it back.
float axisValue(Sint16 v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }

// A radial dead zone, rescaled so the stick still reaches 1 at the rim.
Vec2 shaped(Vec2 v) {
  const float len = glm::length(v);
  if (len < Gamepads::kDeadZone) return Vec2(0.0f);
  // A length halfway between the dead zone and 1 gives 0.5. A corner push of (1, 1) has length
  // 1.41, is capped at 1 and comes out near (0.71, 0.71).
  const float out = std::min(1.0f, (len - Gamepads::kDeadZone) / (1.0f - Gamepads::kDeadZone));
  return v / len * out;
}

}  // namespace

Gamepads::~Gamepads() { stop(); }

bool Gamepads::start() {
  if (started_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::warning(std::string("gamepads: SDL's game controller subsystem did not start (") + SDL_GetError() + ")");
    return false;
  }
  started_ = true;
  return true;
}

void Gamepads::stop() {
  // Controllers are closed while the subsystem still runs; started_ keeps a second stop from
  // quitting it again.
  for (Pad& p : pads_)
    if (p.controller) SDL_GameControllerClose(p.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

void Gamepads::open(int deviceIndex, Input& input) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // An added event carries a device index, later events the instance id, so the id is what gets
  // stored and checked for duplicates.
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; })) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::warning(std::string("gamepads: cannot open a pad (") + SDL_GetError() + ")");
    return;
  }
  Pad p;
  p.controller = c;
  p.id = id;
  pads_.push_back(p);
  const char* name = SDL_GameControllerName(c);
  Log::info(std::string("gamepad connected: ") + escapeForLog(name ? name : "pad"));
  publish(input);
}

void Gamepads::close(SDL_JoystickID id, Input& input) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->controller);
  pads_.erase(it);
  Log::info("gamepad disconnected");
  // Publishing after the erase releases whatever only this pad was holding.
  publish(input);
}

// With no pads left, every button reads as released and the stick as zero.
void Gamepads::publish(Input& input) const {
  input.setPadsConnected(connected());
  for (int b = 0; b < kMapped; ++b) {
    const bool held = std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.buttons[b]; });
    input.setPadButton(static_cast<PadButton>(b), held);
  }
  input.setPadButton(PadButton::RightTrigger,
                     std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) { return p.trigger; }));
  // The pad pushed furthest steers.
  Vec2 stick(0.0f);
  for (const Pad& p : pads_)
    if (glm::length(p.stick) > glm::length(stick)) stick = p.stick;
  input.setPadStick(stick);
}

void Gamepads::handleEvent(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which, input);
      return;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(e.cdevice.which, input);
      return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
      break;
    default:
      return;
  }
  const SDL_JoystickID id = e.type == SDL_CONTROLLERAXISMOTION ? e.caxis.which : e.cbutton.which;
  const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  Pad& p = *it;
  if (e.type == SDL_CONTROLLERAXISMOTION) {
    SDL_GameController* c = p.controller;
    const Vec2 raw(axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX)),
                   -axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY)));  // SDL's y grows down
    p.stick = shaped(raw);
    const float t = axisValue(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // Hysteresis: a held trigger stays down at 0.31 and lets go at 0.3, while a released one must
    // pass kTriggerDown.
    p.trigger = p.trigger ? t > 0.3f : t > kTriggerDown;
  } else {
    for (int b = 0; b < kMapped; ++b)
      if (kSdlButton[b] == e.cbutton.button) p.buttons[b] = e.type == SDL_CONTROLLERBUTTONDOWN;
  }
  publish(input);
}

}  // namespace stomp
