/*
 * start scans the data directory once for the highest shot number, and update counts on from it at
 * each press of G. The directory is the parent of the preferences file. A missing or refusing
 * render system is only logged.
 */
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"
#include "rampage/screenshots.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PrefsStore.h"

namespace stomp {

int screenshots::lastShotIn(const std::string& dir) {
  int last = 0;
  std::error_code ec;
  // With the error code, a directory that can't be opened gives an empty loop and so 0, not an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= 10 || !name.starts_with("screen") || !name.ends_with(".png")) continue;
    // The fixed parts take 10 characters: "screen12.png" has 12, which leaves the two digits "12".
    const std::string digits = name.substr(6, name.size() - 10);
    // Nine digits at most keep stoi inside a 32-bit int; ten could overflow and throw.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    last = std::max(last, std::stoi(digits));
  }
  return last;
}

std::string screenshots::directory() const {
  return std::filesystem::path(runtime().prefs().path()).parent_path().string();
}

void screenshots::start() { counter = lastShotIn(directory()); }

void screenshots::update() {
  Input& in = runtime().input();
  if (in.getKeyDown("Space")) Log::info("space");
  if (!in.getKeyDown("G")) return;
  Log::info("aa");
  counter += 1;
  const std::string path = (std::filesystem::path(directory()) / ("screen" + std::to_string(counter) + ".png")).string();
  RenderSystem* render = runtime().system<RenderSystem>();
  if (!render || !render->requestScreenshot(path)) Log::info("screenshot " + path + " not taken: no window");
}

}  // namespace stomp
