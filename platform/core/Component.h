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

/// Base of every behaviour; see the callback order at the top of this file.
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// The class name STOMP_COMPONENT gave it ("kozaskript"), for lookups and script calls by name.
  virtual std::string_view typeName() const = 0;
  /// Its class's operations, callable by name.
  virtual const OperationTable& operations() const = 0;
  /// Its class's fields, readable and settable by name.
  virtual const FieldTable& fields() const = 0;

  /// The object it is attached to.
  GameObject& gameObject() const { return *object_; }
  /// Its object's transform.
  Transform& transform() const;
  /// The runtime that owns its object.
  Runtime& runtime() const { return *runtime_; }
  /// Unique in its runtime for the run; timers and sequences name their owner by it.
  uint64_t id() const { return id_; }

  /// Its own enabled flag.
  bool enabled() const { return enabled_; }
  /// Switches update, fixedUpdate and lateUpdate (with onEnable/onDisable) on or off.
  void setEnabled(bool on);
  /// Enabled, and its object active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// Destroyed (its memory lasts until the end of the frame).
  bool destroyed() const { return destroyed_; }
  /// Its scene-start callback has run.
  bool started() const { return started_; }

  /// Once, when its object is created active (after the build) or first activated.
  virtual void awake() {}
  /// Once, before its first update.
  virtual void start() {}
  /// Every frame, after the fixed steps.
  virtual void update() {}
  /// Every fixed step, before the physics world steps.
  virtual void fixedUpdate() {}
  /// Every frame, after animation.
  virtual void lateUpdate() {}
  /// When the animator of its object has moved the root this frame.
  virtual void onAnimatorMove() {}
  /// In the GUI pass, also while disabled.
  virtual void onGUI() {}
  /// On becoming active and enabled.
  virtual void onEnable() {}
  /// On ceasing to be active and enabled, and before onDestroy.
  virtual void onDisable() {}
  /// Last callback, when it or its object is destroyed.
  virtual void onDestroy() {}
  /// True for the few components that keep their per-frame, late and GUI callbacks while the
  /// game is suspended (the full-screen advert that suspends it).
  virtual bool runsWhileSuspended() const { return false; }

  /// Contacts, delivered in the fixed step: another collider entered a trigger of its object.
  virtual void onTriggerEnter(Collider& other) {}
  /// Each fixed step while another collider stays in a trigger of its object.
  virtual void onTriggerStay(Collider& other) {}
  /// When another collider leaves a trigger of its object.
  virtual void onTriggerExit(Collider& other) {}
  /// When a body of its object starts touching another.
  virtual void onCollisionEnter(Collision& c) {}
  /// When that contact ends.
  virtual void onCollisionExit(Collision& c) {}

  /// Delayed calls by operation name, on scaled time. A later schedule of the same name adds
  /// another call; it does not replace an earlier one.
  void invoke(std::string_view op, float delay);
  /// Calls `op` after `delay`, then every `period` seconds until cancelled.
  void invokeRepeating(std::string_view op, float delay, float period);
  /// Cancels every delayed call of this component.
  void cancelInvoke();
  /// Cancels its delayed calls of `op`.
  void cancelInvoke(std::string_view op);
  /// Some delayed call of this component is pending.
  bool isInvoking() const;
  /// A delayed call of `op` is pending.
  bool isInvoking(std::string_view op) const;

  /// Runs a timed sequence on this component; it ends with the component. Returns its id.
  uint64_t startSequence(Sequence s);
  /// Stops one of its sequences.
  void stopSequence(uint64_t id);
  /// Stops all of its sequences.
  void stopAllSequences();

  /// Calls one of this component's named operations.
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

/// Which per-frame callbacks a class overrides, so the runtime walks only the components that
/// have each one. Taking &C::update names Component::update when C does not override it; an
/// override that is not public cannot be named here, and counts as present.
enum : uint8_t { kCallbackFixedUpdate = 1, kCallbackUpdate = 2, kCallbackLateUpdate = 4, kCallbackGui = 8 };

#define STOMP_OVERRIDES(C, fn) (!requires { requires std::same_as<decltype(&C::fn), decltype(&Component::fn)>; })
/// The kCallback* bits of the per-frame callbacks class C overrides.
template <class C>
constexpr uint8_t callbacksOf() {
  return (STOMP_OVERRIDES(C, fixedUpdate) ? kCallbackFixedUpdate : 0) |
         (STOMP_OVERRIDES(C, update) ? kCallbackUpdate : 0) |
         (STOMP_OVERRIDES(C, lateUpdate) ? kCallbackLateUpdate : 0) | (STOMP_OVERRIDES(C, onGUI) ? kCallbackGui : 0);
}
#undef STOMP_OVERRIDES

}  // namespace stomp
