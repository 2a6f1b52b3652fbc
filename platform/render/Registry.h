#pragma once
// A flat list of live components of one kind, so the renderer walks its renderers, cameras and
// particle systems without scanning every component of the runtime each frame. Each runtime
// has its own list per kind; components join on awake and leave in their destructor.
#include <algorithm>
#include <vector>

#include "platform/core/Runtime.h"

namespace stomp {

/// The live components of one kind in one runtime, in creation order.
template <class T>
class Registry {
 public:
  /// The list of this runtime.
  static Registry& of(Runtime& rt) { return rt.service<Registry>(); }

  /// Adds `t` once.
  void add(T* t) {
    if (std::find(items_.begin(), items_.end(), t) == items_.end()) items_.push_back(t);
  }
  /// Removes `t` when it is there.
  void remove(T* t) {
    if (auto it = std::find(items_.begin(), items_.end(), t); it != items_.end()) items_.erase(it);
  }
  /// Creation order is kept so that draws and "first camera" lookups are stable.
  std::vector<T*>& items() { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace stomp
