/*
 * Connects a component to the runtime's services. Delayed calls and sequences are kept by the
 * runtime's scheduler and sequence runner under this component's id, and operations are looked up
 * by name in the class's table. Destroyed components refuse new work.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

Transform& Component::transform() const { return object_->transform(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on || destroyed_) return;
  enabled_ = on;
  if (object_) runtime().refreshTicking(*this);
  // The flag has already changed, but callbacks wait until the component is awake and its object
  // active.
  if (!awoken_ || !object_->activeInHierarchy()) return;
  if (on && !enabledCallbackDone_) {
    // Set before onEnable, so a component that disables itself inside it still gets the matching
    // onDisable.
    enabledCallbackDone_ = true;
    onEnable();
  } else if (!on && enabledCallbackDone_) {
    enabledCallbackDone_ = false;
    onDisable();
  }
}

void Component::invoke(std::string_view op, float delay) {
  // A period of zero means a single call.
  invokeRepeating(op, delay, 0.0f);
}

void Component::invokeRepeating(std::string_view op, float delay, float period) {
  if (destroyed_) return;
  // Checked now, so a misspelt name is reported where it is scheduled.
  if (!operations().find(op)) {
    Log::error(std::string("cannot schedule ") + std::string(typeName()) + "." + std::string(op) +
               ": no such operation");
    return;
  }
  // A period shorter than a millisecond would fire thousands of times per frame.
  if (period > 0.0f) period = std::max(period, 0.001f);
  Runtime& rt = runtime();
  // A negative delay counts as zero.
  rt.scheduler().schedule(id_, op, rt.time().time + std::max(0.0f, delay), period);
}

void Component::cancelInvoke() { runtime().scheduler().cancelAll(id_); }
void Component::cancelInvoke(std::string_view op) { runtime().scheduler().cancel(id_, op); }
bool Component::isInvoking() const { return runtime().scheduler().pending(id_); }
bool Component::isInvoking(std::string_view op) const { return runtime().scheduler().pending(id_, op); }

uint64_t Component::startSequence(Sequence s) {
  if (destroyed_ || !object_->activeInHierarchy()) {
    Log::warning(std::string("sequence not started: ") + std::string(typeName()) + " on " + object_->name() +
                 " is inactive");
    // Zero tells the caller that nothing was started.
    return 0;
  }
  Runtime& rt = runtime();
  return rt.sequences().start(id_, std::move(s), rt.time().time, rt.time().frameCount);
}

void Component::stopSequence(uint64_t id) { runtime().sequences().stop(id); }
void Component::stopAllSequences() { runtime().sequences().stopAllOf(id_); }

CallStatus Component::call(std::string_view op, const Args& args) {
  if (destroyed_) return CallStatus::NoReceiver;
  return operations().call(*this, op, args);
}

}  // namespace stomp
