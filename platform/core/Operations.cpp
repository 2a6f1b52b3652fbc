/*
 * Finds a component's operations by name, checks and converts their arguments, and runs them.
 * callRemote only adds the remote check and then goes through call, so both paths treat arguments
 * alike. A refused call returns its status without invoking anything.
 */
#include "platform/core/Operations.h"

#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace stomp {

std::string_view toString(CallStatus s) {
  switch (s) {
    case CallStatus::Ok: return "ok";
    case CallStatus::NoSuchOperation: return "no such operation";
    case CallStatus::BadArguments: return "bad arguments";
    case CallStatus::NoReceiver: return "no receiver";
    case CallStatus::NotRemotelyCallable: return "not remotely callable";
  }
  return "?";
}

const Operation* OperationTable::find(std::string_view name) const {
  for (const auto& op : ops_)
    if (op.name == name) return &op;
  return nullptr;
}

bool OperationTable::add(Operation op) {
  if (find(op.name)) {
    const std::string why = "operation \"" + op.name + "\" is registered twice in one class";
    // Logged ahead of the assert, so the reason is written even if the assert stops the program.
    Log::error(why + "; the first one stays");
    STOMP_ASSERT(false, why.c_str());
    return false;
  }
  ops_.push_back(std::move(op));
  return true;
}

CallStatus OperationTable::call(Component& target, std::string_view name, const Args& args) const {
  const Operation* op = find(name);
  if (!op) return CallStatus::NoSuchOperation;
  if (args.size() != op->params.size()) return CallStatus::BadArguments;
  // Converted into a separate list and invoked only when every argument passes, so a bad last one
  // leaves the target untouched.
  Args coerced(args.size());
  for (size_t i = 0; i < args.size(); ++i)
    if (!coerce(args[i], op->params[i], coerced[i])) return CallStatus::BadArguments;
  op->invoke(target, coerced);
  return CallStatus::Ok;
}

CallStatus OperationTable::callRemote(Component& target, std::string_view name, const Args& args) const {
  const Operation* op = find(name);
  if (!op) return CallStatus::NoSuchOperation;
  if (!op->remote) return CallStatus::NotRemotelyCallable;
  return call(target, name, args);
}

// Defined here because Operations.h only forward-declares Component, while its templates need this
// call.
void startSequenceOn(Component& c, Sequence s) { c.startSequence(std::move(s)); }

}  // namespace stomp
