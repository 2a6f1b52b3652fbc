#pragma once
// A scene-set reference to another object or component. It resolves to null once the target
// is destroyed, so a field never dangles.
#include <type_traits>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

namespace stomp {

/// A field naming another object (T = GameObject) or component; null once the target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) { set(target); }  ///< NOLINT: implicit, so fields read like plain pointers
  Ref& operator=(T* target) {
    set(target);
    return *this;
  }

  /// The target, or null when it is unset or destroyed.
  T* get() const {
    if (!runtime_) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return runtime_->resolve(handle_);
    } else {
      Component* c = runtime_->componentById(id_);
      return c && !c->destroyed() ? static_cast<T*>(c) : nullptr;
    }
  }
  /// The target's members; check get() first when it may be gone.
  T* operator->() const { return get(); }
  /// The target is set and alive.
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const T* other) const { return get() == other; }

 private:
  void set(T* target) {
    runtime_ = nullptr;
    if (!target) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      runtime_ = &target->runtime();
      handle_ = target->handle();
    } else {
      runtime_ = &target->runtime();
      id_ = target->id();
    }
  }
  Runtime* runtime_ = nullptr;
  ObjectHandle handle_;
  uint64_t id_ = 0;
};

/// A field naming another object.
using ObjectRef = Ref<GameObject>;

}  // namespace stomp
