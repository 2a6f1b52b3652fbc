#include "app/Game.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "app/CommandLine.h"
#include "app/ScriptPlayer.h"
#include "app/Setup.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/TextFile.h"
#include "platform/render/Window.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

namespace {

int badInput(const std::string& why) {
  std::fprintf(stderr, "stomptown: %s\n", why.c_str());
  return 2;
}

}  // namespace

int runGame(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string error;
  if (!parseCommandLine(args, o, error)) {
    std::fputs(usage().c_str(), stderr);
    return badInput(error);
  }
  if (o.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  std::vector<ScriptCommand> commands;
  if (!o.script.empty()) {
    std::string text, why;
    if (!readTextFile(o.script, text, why)) return badInput("--script " + escapeForLog(o.script) + " " + why);
    ScriptError se;
    if (!parseScript(text, commands, se))
      return badInput("script " + escapeForLog(o.script) + " line " + std::to_string(se.line) + ": " + se.message);
  }
  const std::string dataDir = o.dataDir.empty() ? PrefsStore::defaultDataDir() : o.dataDir;
  PrefsStore store(dataDir + "/" + PrefsStore::kFileName);
  // Declared before the runtime so the GL context outlives the renderer's resources.
  std::unique_ptr<Window> window = o.headless ? nullptr : std::make_unique<Window>();
  Runtime rt(&store);
  rt.random().seed(o.seed ? *o.seed
                          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  rt.setHeadless(o.headless);
  GameServices services(rt, o, dataDir, window.get());
  if (!services.ready()) return 1;
  std::unique_ptr<ScriptPlayer> player;
  if (!o.script.empty()) player = std::make_unique<ScriptPlayer>(rt, std::move(commands), services.scriptHooks());
  services.start();
  return o.headless ? services.runHeadless(player.get()) : services.runWindowed(player.get());
}

}  // namespace stomp
