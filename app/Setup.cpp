#include "app/Setup.h"

#include "content/Content.h"
#include "platform/controls/Joystick.h"
#include "platform/gui/GuiSystem.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/core/Log.h"

namespace stomp {

GameServices::GameServices(Runtime& rt, const Options& options, std::string dataDir)
    : rt_(rt), options_(options), dataDir_(std::move(dataDir)) {
  rt_.addSystem<PhysicsSystem>();
  rt_.addSystem<AnimationSystem>();
  audio_ = rt_.addSystem<AudioSystem>();
  gui_ = rt_.addSystem<GuiSystem>();
  registerContent(rt_);
}

GameServices::~GameServices() = default;

void GameServices::start() { rt_.loadScene(0); }

ScriptHooks GameServices::scriptHooks() {
  ScriptHooks h;
  h.dumpGui = [this] { return dumpGui(); };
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

int GameServices::runWindowed(ScriptPlayer*) {
  Log::error("the window is not built yet; run with --headless");
  return 1;
}

}  // namespace stomp
