#pragma once
// Puts a game together: the platform systems, the game's scenes and templates, and the
// windowed frame loop.
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/ScriptPlayer.h"
#include "platform/core/Runtime.h"
#include "platform/input/Gamepads.h"

namespace stomp {

class GuiSystem;
class AudioSystem;
class RenderSystem;
class Window;

// A person is playing: a window, no script, no time limit. Only then do links open in the
// desktop's browser and downloads reach past loopback; tests and measurements stay local.
bool personPlaying(const Options& options);

// Whether a window can be shown. When no display answers, SDL falls back to its offscreen
// driver and the game would run unseen at full cost; that counts as no display, unless
// SDL_VIDEODRIVER asks for a driver by name. `why` says what is missing.
bool displayAvailable(std::string& why);

class GameServices {
 public:
  // `window` (unopened) must outlive the runtime; null when headless.
  GameServices(Runtime& rt, const Options& options, std::string dataDir, Window* window);
  ~GameServices();
  bool ready() const { return ready_; }
  // Opens the start-up scene (build index 0).
  void start();
  ScriptHooks scriptHooks();
  std::string dumpGui();
  // Runs the game on simulated time until --seconds or the script's quit; returns the exit status.
  int runHeadless(ScriptPlayer* script);
  // Runs the windowed game until it is closed; returns the exit status.
  int runWindowed(ScriptPlayer* script);

 private:
  Runtime& rt_;
  Options options_;
  std::string dataDir_;
  // The dumps asked for at exit.
  int finish();
  bool ready_ = true;
  GuiSystem* gui_ = nullptr;
  AudioSystem* audio_ = nullptr;
  RenderSystem* render_ = nullptr;
  Window* window_ = nullptr;
  Gamepads pads_;  // windowed only: what the window's events bring
  FrameStats stats_;
};

}  // namespace stomp
