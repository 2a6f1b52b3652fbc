#pragma once
// Base of every behaviour. The runtime calls, per frame and in this order: fixedUpdate (each
// fixed step), update, delayed calls, sequences, animation (onAnimatorMove), lateUpdate,
// render, onGUI. awake runs when the object is created active or first activated; start runs
// before the first update. Enabling or disabling switches update, fixedUpdate and lateUpdate;
// contact callbacks reach disabled components too.
#include <cstdint>
#include <string>
#include <string_view>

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

  GameObject& gameObject() const { return *object_; }
  Transform& transform() const;
  Runtime& runtime() const;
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
  GameObject* object_ = nullptr;
  uint64_t id_ = 0;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enabledCallbackDone_ = false;  // onEnable delivered and not yet matched by onDisable
};

}  // namespace stomp
