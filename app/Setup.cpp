#include "app/Setup.h"

#include "content/Content.h"
#include "platform/core/Log.h"

namespace stomp {

GameServices::GameServices(Runtime& rt, const Options& options, std::string dataDir)
    : rt_(rt), options_(options), dataDir_(std::move(dataDir)) {
  registerContent(rt_);
}

GameServices::~GameServices() = default;

void GameServices::start() { rt_.loadScene(0); }

ScriptHooks GameServices::scriptHooks() {
  ScriptHooks h;
  h.dumpGui = [this] { return dumpGui(); };
  return h;
}

std::string GameServices::dumpGui() { return ""; }

int GameServices::runWindowed(ScriptPlayer*) {
  Log::error("the window is not built yet; run with --headless");
  return 1;
}

}  // namespace stomp
