#pragma once
// Base of every behaviour. The runtime calls, per frame and in this order: fixedUpdate (each
// fixed step), update, delayed calls, sequences, animation (onAnimatorMove), lateUpdate,
// render, onGUI. awake runs when the object is created active or first activated; start runs
// before the first update. Enabling or disabling switches update, fixedUpdate and lateUpdate;
// contact callbacks reach disabled components too. A class is walked only for the per-frame
// callbacks it overrides, so an empty override is not free.
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Fields.h"
#include "platform/core/Operations.h"
#include "platform/core/Sequence.h"

namespace stomp {

class GameObject;
class Transform;
class Runtime;
class Collider;
struct Collision;

class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual std::string_view typeName() const = 0;
  virtual const OperationTable& operations() const = 0;
  virtual const FieldTable& fields() const = 0;

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const { return *runtime_; }
  uint64_t id() const { return id_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }
  // Its scene-start callback has run.
  bool started() const { return started_; }

  // Lifecycle callbacks.
  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onAnimatorMove() {}
  virtual void onGUI() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // True for the few components that keep their per-frame, late and GUI callbacks while the
  // game is suspended (the full-screen advert that suspends it).
  virtual bool runsWhileSuspended() const { return false; }

  // Contacts, delivered in the fixed step.
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerStay(Collider& other) {}
  virtual void onTriggerExit(Collider& other) {}
  virtual void onCollisionEnter(Collision& c) {}
  virtual void onCollisionExit(Collision& c) {}

  // Delayed calls by operation name, on scaled time. A later schedule of the same name adds
  // another call; it does not replace an earlier one.
  void invoke(std::string_view op, float delay);
  void invokeRepeating(std::string_view op, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view op);
  bool isInvoking() const;
  bool isInvoking(std::string_view op) const;

  uint64_t startSequence(Sequence s);
  void stopSequence(uint64_t id);
  void stopAllSequences();

  // Calls one of this component's named operations.
  CallStatus call(std::string_view op, const Args& args = {});

 private:
  friend class GameObject;
  friend class Runtime;
  // Next to the vtable pointer: the per-frame walks read it from the same cache line.
  bool ticking_ = false;     // started, enabled, not destroyed, object active in hierarchy
  uint8_t callbacks_ = 0;    // which per-frame callbacks the class overrides (kCallback* bits)
  uint8_t listed_ = 0;       // the runtime's per-callback lists it is in or queued for
  GameObject* object_ = nullptr;
  Runtime* runtime_ = nullptr;  // its object's, kept here so the most used accessor inlines
  uint64_t id_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enabledCallbackDone_ = false;  // onEnable delivered and not yet matched by onDisable
};

// Which per-frame callbacks a class overrides, so the runtime walks only the components that
// have each one. Taking &C::update names Component::update when C does not override it; an
// override that is not public cannot be named here, and counts as present.
enum : uint8_t { kCallbackFixedUpdate = 1, kCallbackUpdate = 2, kCallbackLateUpdate = 4, kCallbackGui = 8 };

#define STOMP_OVERRIDES(C, fn) (!requires { requires std::same_as<decltype(&C::fn), decltype(&Component::fn)>; })
template <class C>
constexpr uint8_t callbacksOf() {
  return (STOMP_OVERRIDES(C, fixedUpdate) ? kCallbackFixedUpdate : 0) |
         (STOMP_OVERRIDES(C, update) ? kCallbackUpdate : 0) |
         (STOMP_OVERRIDES(C, lateUpdate) ? kCallbackLateUpdate : 0) | (STOMP_OVERRIDES(C, onGUI) ? kCallbackGui : 0);
}
#undef STOMP_OVERRIDES

}  // namespace stomp
