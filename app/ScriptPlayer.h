#pragma once
// Applies a parsed script to a running game, frame by frame, on unscaled simulated time
// (so a script can resume a paused game).
#include <functional>
#include <string>
#include <vector>

#include "app/Script.h"
#include "platform/core/Runtime.h"

namespace stomp {

struct ScriptHooks {
  std::function<bool(const std::string&)> click;      // press the control showing this text
  std::function<bool(const std::string&)> type;       // type into the focused text field
  std::function<std::string()> dumpGui;               // controls and widgets of the last pass
  std::function<bool(Vec2)> joystick;                 // drag the on-screen joystick
  std::function<bool()> joystickRelease;
  std::function<bool(const std::string&)> screenshot;  // false when not available
};

class ScriptPlayer {
 public:
  ScriptPlayer(Runtime& rt, std::vector<ScriptCommand> commands, ScriptHooks hooks);

  // Applies every command due at `now` (seconds of unscaled simulated time). Call after
  // Input::beginFrame and before Runtime::frame.
  void apply(double now);
  bool finished() const { return next_ >= commands_.size() && pendingUps_.empty(); }
  bool hasQuit() const;
  // Text of `dump scene` for the runtime's current state.
  static std::string dumpScene(Runtime& rt);

 private:
  void run(const ScriptCommand& c);
  GameObject* resolve(const ScriptTarget& t, bool& ok, Vec3& point);
  // The component named by c.name: on the chosen carrier, or on the first active object.
  Component* carrierOf(const ScriptCommand& c, GameObject*& carrier);
  void fail(const ScriptCommand& c, const std::string& why);

  Runtime& rt_;
  std::vector<ScriptCommand> commands_;
  ScriptHooks hooks_;
  size_t next_ = 0;
  std::vector<std::string> pendingUps_;  // keys tapped last frame
};

}  // namespace stomp
