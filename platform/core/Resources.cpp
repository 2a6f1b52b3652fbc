/*
 * Builds template instances by path; an instance of "Effects/A/B" is named "A/B".
 */
#include "platform/core/Resources.h"

#include "platform/core/Runtime.h"

namespace stomp {

std::string resourceInstanceName(std::string_view path) {
  const size_t slash = path.find('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

GameObject* loadResource(Runtime& rt, std::string_view path) {
  // Asked first because instantiate logs an error for an unknown name.
  if (!rt.hasTemplate(path)) return nullptr;
  GameObject* obj = rt.instantiate(path);
  if (obj) obj->setName(resourceInstanceName(path));
  return obj;
}

}  // namespace stomp
