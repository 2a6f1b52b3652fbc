#include "app/Setup.h"

#include "app/Game.h"
#include "content/Content.h"
#include "creatures/cam_cs.h"
#include "multiplayer/RoomMultiplayerMenu.h"
#include "platform/controls/Joystick.h"
#include "platform/gui/GuiSystem.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/Input.h"
#include "platform/net/NetSession.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/core/Log.h"
#include "platform/core/ScreenControls.h"
#include "platform/store/DataDirs.h"
#include "platform/store/PrefsStore.h"
#include "platform/store/Settings.h"
#include "platform/web/Http.h"
#include "platform/web/Links.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <cstdio>

namespace stomp {

bool personPlaying(const Options& options) {
  return !options.headless && options.script.empty() && !options.seconds;
}

bool displayAvailable(std::string& why) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool named = asked && *asked;
  // Wayland needs XDG_RUNTIME_DIR, and its library complains on the terminal without it: then
  // only X11 is tried, so a missing display gets our one message.
  const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
  if (!named && !(runtimeDir && *runtimeDir)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  auto missing = [](const std::string& detail) {
    const char* display = SDL_getenv("DISPLAY");
    return display && *display ? "no display found (cannot open DISPLAY=" + escapeForLog(display) + detail + ")"
                               : "no display found (DISPLAY is not set" + detail + ")";
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = named ? std::string("no display found (") + SDL_GetError() + ")" : missing("");
    return false;
  }
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if ((driver == "offscreen" || driver == "dummy") && !named) {
    why = missing("; only SDL's " + driver + " driver answered");
    return false;
  }
  return true;
}

GameServices::GameServices(Runtime& rt, const Options& options, std::string dataDir, Window* window)
    : rt_(rt), options_(options), dataDir_(std::move(dataDir)), window_(window) {
  // Settings are read before any scene is built: the menu's builder reads them. A missing file
  // quietly means the defaults; a path that cannot be examined goes to the reader, which says why.
  const std::string& configDir = rt_.service<DataDirs>().config;
  const std::string settings = (configDir.empty() ? dataDir_ : configDir) + "/" + Settings::kFileName;
  std::error_code ec;
  if (std::filesystem::exists(settings, ec) || ec) rt_.settings().load(settings);
  rt_.service<Links>().setLaunching(personPlaying(options_));
  if (!options_.headless) {
    if (!window_ || !window_->open(WindowOptions{})) {
      Log::error("cannot open a window (is there a display?); run with --headless instead");
      ready_ = false;
      return;
    }
    // The game keeps the screen awake while it runs.
    SDL_DisableScreenSaver();
    rt_.setScreenSize(window_->size());
  }
  rt_.addSystem<PhysicsSystem>();
  rt_.addSystem<AnimationSystem>();
  audio_ = rt_.addSystem<AudioSystem>();
  render_ = window_ ? rt_.addSystem<RenderSystem>(window_) : rt_.addSystem<RenderSystem>();
  // Nothing is drawn headless: a renderer's visibility is worked out only when asked for.
  if (!window_) render_->setVisibilityOnDemand(true);
  gui_ = rt_.addSystem<GuiSystem>();
  // Downloads reach past loopback only for a person playing, never in tests or scripted runs.
  rt_.service<Http>().setLoopbackOnly(!rt_.service<Links>().launching());
  if (window_) {
    gui_->attachWindow(window_->sdlWindow(), window_->glContext());
    // Pads plugged in now or later arrive as the window's events.
    pads_.start();
    if (!audio_->openDevice()) Log::warning("no audio device; the game runs silent");
  }
  registerContent(rt_);
  // The viewer's "Fullscreen" button and the room's P key switch this window.
  if (window_) rt_.service<ScreenControls>().fullscreenToggle = [w = window_] { w->toggleFullscreen(); };
}

GameServices::~GameServices() {
  if (gui_ && window_) gui_->detachWindow();
}

void GameServices::start() { rt_.loadScene(options_.viewer ? kViewerSceneIndex : 0); }

ScriptHooks GameServices::scriptHooks() {
  ScriptHooks h;
  h.dumpGui = [this] { return dumpGui(); };
  h.screenshot = [this](const std::string& path) { return render_->requestScreenshot(path); };
  h.click = [this](const std::string& text) { return gui_->click(text); };
  h.type = [this](const std::string& text) { return gui_->typeText(text); };
  h.joystick = [this](Vec2 v) {
    Joystick* j = rt_.findComponent<Joystick>();
    if (j) j->scriptInput(v);
    return j != nullptr;
  };
  h.joystickRelease = [this] {
    Joystick* j = rt_.findComponent<Joystick>();
    if (j) j->scriptRelease();
    return j != nullptr;
  };
  return h;
}

std::string GameServices::dumpGui() { return gui_->dump(); }

int GameServices::runHeadless(ScriptPlayer* script) {
  const double dt = 1.0 / options_.fps;
  // Without --seconds a run lasts until the script quits, or 10 s of simulated time.
  const double limit = options_.seconds ? *options_.seconds : (script && script->hasQuit() ? 1e9 : 10.0);
  double now = 0.0;
  using Clock = std::chrono::steady_clock;
  const auto runStart = Clock::now();
  while (!rt_.quitRequested() && now < limit - 1e-9) {
    const auto begin = Clock::now();
    rt_.input().beginFrame();
    if (script) script->apply(now);
    if (rt_.quitRequested()) break;
    pollNetSession(rt_);
    rt_.frame(static_cast<float>(dt));
    now += dt;
    if (options_.realtime || rt_.service<NetSession>().active()) paceToWallClock(runStart, now);
    // Headless frames run back to back: their cost is the wall time each took to compute.
    if (options_.stats && now > options_.statsFrom + 1e-9)
      stats_.add(std::chrono::duration<double>(Clock::now() - begin).count());
  }
  if (options_.stats) std::printf("stats: wall_s=%.3f\n", std::chrono::duration<double>(Clock::now() - runStart).count());
  return finish();
}

int GameServices::finish() {
  if (options_.stats) std::printf("%s\n", FrameStats::format(stats_.summary()).c_str());
  if (options_.dumpStore) std::fputs(rt_.prefs().dump().c_str(), stdout);
  if (options_.dumpGui) std::fputs(dumpGui().c_str(), stdout);
  if (options_.dumpNet) std::fputs(rt_.service<NetSession>().dump().c_str(), stdout);
  std::fflush(stdout);
  return 0;
}

int GameServices::runWindowed(ScriptPlayer* script) {
  using Clock = std::chrono::steady_clock;
  // A scripted run steps simulated time like the headless runner, so it is repeatable;
  // otherwise frames follow the wall clock.
  const double fixedDt = 1.0 / options_.fps;
  double now = 0.0;
  bool overlay = false;
  auto last = Clock::now();
  const auto runStart = last;
  while (!rt_.quitRequested() && !window_->closeRequested()) {
    if (options_.seconds && now >= *options_.seconds - 1e-9) break;
    rt_.input().beginFrame();
    window_->pollEvents(rt_.input(), [this](const SDL_Event& e) {
      gui_->processEvent(e);
      pads_.handleEvent(e, rt_.input());
    });
    if (rt_.input().getKeyDown("F11")) window_->toggleFullscreen();
    if (script) script->apply(now);
    if (rt_.input().getKeyDown("F3")) {
      overlay = !overlay;
      if (!overlay) gui_->setOverlay({});
    }
    // The last 120 frames, refreshed a few times a second so the figures can be read.
    if (overlay && (stats_.frames() % 15 == 0 || gui_->overlay().empty()))
      gui_->setOverlay(FrameStats::format(stats_.summary(120)).substr(7));
    rt_.setScreenSize(window_->size());
    const auto t = Clock::now();
    const double wall = std::chrono::duration<double>(t - last).count();
    last = t;
    // A scripted window meets other copies on the wall clock, as the headless runner does.
    const bool paced = script && (options_.realtime || rt_.service<NetSession>().active());
    const double dt = !script ? std::min(wall, 0.1)
                      : paced ? wallClockStep(fixedDt, now, std::chrono::duration<double>(t - runStart).count())
                              : fixedDt;
    // Each interval spans the previous frame; the first spans none.
    if (now > 0.0 && now > options_.statsFrom + 1e-9) stats_.add(wall);
    pollNetSession(rt_);
    rt_.frame(static_cast<float>(dt));
    window_->swap();
    now += dt;
    if (paced) paceToWallClock(runStart, now);
  }
  return finish();
}

}  // namespace stomp
