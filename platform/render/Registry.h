#pragma once
// A flat list of live components of one kind, so the renderer walks its renderers, cameras and
// particle systems without scanning every component of the runtime each frame. Components
// join on awake and leave in their destructor; lookups filter by runtime.
#include <algorithm>
#include <vector>

namespace stomp {

class Runtime;

template <class T>
class Registry {
 public:
  static void add(T* t) {
    auto& v = items();
    if (std::find(v.begin(), v.end(), t) == v.end()) v.push_back(t);
  }
  static void remove(T* t) {
    auto& v = items();
    if (auto it = std::find(v.begin(), v.end(), t); it != v.end()) v.erase(it);
  }
  // Creation order is kept so that draws and "first camera" lookups are stable.
  static std::vector<T*>& items() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace stomp
