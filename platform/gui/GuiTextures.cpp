/*
 * Keeps a process-wide table of named images behind one mutex, created on first use. Lookups that
 * fail are remembered so that repeated draws do not flood the log.
 */
#include "platform/gui/GuiTextures.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/core/Log.h"

namespace stomp {

namespace {
struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const Image>, std::less<>> images;
  std::set<std::string, std::less<>> reported;
};
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void GuiTextures::add(std::string name, std::shared_ptr<const Image> image) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (!image || !image->valid()) {
    Log::error("GUI texture \"" + name + "\": image is empty or its pixel count does not match its size; not added");
    return;
  }
  // Forgetting the earlier report lets a later lookup log again if the image is removed.
  r.reported.erase(name);
  r.images[std::move(name)] = std::move(image);
}

const Image* GuiTextures::find(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // The table's shared pointer keeps the image alive, so callers must not rely on this raw pointer
  // after the name is removed or replaced.
  if (auto it = r.images.find(name); it != r.images.end()) return it->second.get();
  if (r.reported.insert(std::string(name)).second)
    Log::error("GUI texture \"" + std::string(name) + "\" is not registered; drawing plain colour");
  return nullptr;
}

void GuiTextures::remove(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.images.find(name); it != r.images.end()) r.images.erase(it);
}

}  // namespace stomp
