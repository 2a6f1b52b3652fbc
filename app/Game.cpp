#include "app/Game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/CommandLine.h"
#include "app/ScriptPlayer.h"
#include "app/Setup.h"
#include "multiplayer/Protocol.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/TextFile.h"
#include "platform/net/NetSession.h"
#include "platform/store/DataDirs.h"
#include "platform/store/Settings.h"
#include "platform/render/Window.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

namespace {

int badInput(const std::string& why) {
  std::fprintf(stderr, "stomptown: %s\n", why.c_str());
  return 2;
}

// Windowed copies share this loopback port, so two local copies meet in one server.
constexpr uint16_t kEmbeddedPort = 27960;

// The session outlives every scene: it follows the master's scene loads and, with no server
// address on the command line or in the settings, starts the embedded server on first connect.
void configureNet(Runtime& rt, const Options& o) {
  NetSession& net = rt.service<NetSession>();
  net.setRuntime(&rt);
  net.setSchema(&gameProtocol());
  net.setServerAddress(!o.server.empty() ? o.server : rt.settings().getString("server", ""));
  if (!o.headless) net.setEmbeddedFixedPort(kEmbeddedPort);
  net.sceneLoader = [&rt](const std::string& scene) { rt.loadSceneAsync(scene); };
}

}  // namespace

void paceToWallClock(std::chrono::steady_clock::time_point start, double seconds) {
  std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                            std::chrono::duration<double>(seconds)));
}

double wallClockStep(double fixedDt, double simulated, double wall) {
  return std::clamp(wall - simulated + fixedDt, fixedDt, std::max(fixedDt, kLongestCatchUpStep));
}

int runGame(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Options o;
  std::string error;
  if (!parseCommandLine(args, o, error)) {
    badInput(error);
    std::fputs("Try 'stomptown --help' for the options.\n", stderr);
    return 2;
  }
  if (o.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::fputs(versionText().c_str(), stdout);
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
  if (!o.headless) {
    std::string why;
    if (!displayAvailable(why)) {
      std::fprintf(stderr, "stomptown: %s; start it from a desktop session, or run it with --headless\n", why.c_str());
      return 1;
    }
  }
  // --data-dir keeps everything in one place (tests); otherwise the XDG directories, into
  // which the files an older version kept in its data directory are moved once.
  const DataDirs dirs = o.dataDir.empty() ? DataDirs::fromEnvironment() : DataDirs::under(o.dataDir);
  if (o.dataDir.empty()) dirs.moveFromOldPlaces(dirs.oldPlaces());
  std::error_code ec;
  std::filesystem::create_directories(dirs.cache, ec);  // downloads are written into it
  const std::string& dataDir = dirs.data;
  PrefsStore store(dataDir + "/" + PrefsStore::kFileName);
  // Declared before the runtime so the GL context outlives the renderer's resources.
  std::unique_ptr<Window> window = o.headless ? nullptr : std::make_unique<Window>();
  Runtime rt(&store);
  rt.service<DataDirs>() = dirs;
  rt.random().seed(o.seed ? *o.seed
                          : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  rt.setHeadless(o.headless);
  GameServices services(rt, o, dataDir, window.get());
  if (!services.ready()) return 1;
  configureNet(rt, o);
  std::unique_ptr<ScriptPlayer> player;
  if (!o.script.empty()) player = std::make_unique<ScriptPlayer>(rt, std::move(commands), services.scriptHooks());
  services.start();
  return o.headless ? services.runHeadless(player.get()) : services.runWindowed(player.get());
}

}  // namespace stomp
