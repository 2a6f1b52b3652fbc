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

GameServices::GameServices(Runtime& rt, const Options& options, std::string dataDir, Window* window)
    : rt_(rt), options_(options), dataDir_(std::move(dataDir)), window_(window) {
  // Settings are read before any scene is built: the menu's builder reads them. A missing file
  // quietly means the defaults; a path that cannot be examined goes to the reader, which says why.
  const std::string settings = dataDir_ + "/settings.json";
  std::error_code ec;
  if (std::filesystem::exists(settings, ec) || ec) rt_.settings().load(settings);
  Links::setLaunching(personPlaying(options_));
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
  gui_ = rt_.addSystem<GuiSystem>();
  // Downloads reach past loopback only for a person playing, never in tests or scripted runs.
  rt_.service<Http>().setLoopbackOnly(!Links::launching());
  if (window_) {
    gui_->attachWindow(window_->sdlWindow(), window_->glContext());
    // Pads plugged in now or later arrive as the window's events.
    pads_.start();
    if (!audio_->openDevice()) Log::warning("no audio device; the game runs silent");
  }
  registerContent(rt_);
  if (window_) cam_cs::fullscreenToggle = [w = window_] { w->toggleFullscreen(); };
  if (window_) RoomMultiplayerMenu::fullscreenToggle = [w = window_] { w->toggleFullscreen(); };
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
    const double dt = script ? fixedDt : std::min(wall, 0.1);
    // Each interval spans the previous frame; the first spans none.
    if (now > 0.0 && now > options_.statsFrom + 1e-9) stats_.add(wall);
    pollNetSession(rt_);
    rt_.frame(static_cast<float>(dt));
    window_->swap();
    now += dt;
    // A scripted window meets other copies on the wall clock, as the headless runner does.
    if (script && (options_.realtime || rt_.service<NetSession>().active())) paceToWallClock(runStart, now);
  }
  return finish();
}

}  // namespace stomp
