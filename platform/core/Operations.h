#pragma once
// Named operations: each component class lists the operations that may be called by name
// (delayed calls, messages, remote calls, interface bindings, script calls) in one table,
// built once per class from member pointers. Calls check the argument types and report an
// explicit status; nothing else in the program dispatches on strings.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Sequence.h"
#include "platform/core/Value.h"

namespace stomp {

class Component;

/// How a call by name ended.
enum class CallStatus { Ok, NoSuchOperation, BadArguments, NoReceiver, NotRemotelyCallable };
/// The status as logs write it ("no such operation").
std::string_view toString(CallStatus s);

/// One operation of a class: its name, parameter types and how to call it.
struct Operation {
  /// The name it is called by ("PridatScoreDomy").
  std::string name;
  /// The types its arguments must have (after coercion).
  std::vector<ValueType> params;
  /// Arguments are already checked and coerced to `params` when this runs.
  std::function<void(Component&, const Args&)> invoke;
  /// Reachable from the network. Plain operations (menu, pause, kill) never are.
  bool remote = false;
};

/// The operations of one component class, by name.
class OperationTable {
 public:
  /// The operation of that name; null when there is none.
  const Operation* find(std::string_view name) const;
  /// Every operation, in the order they were added.
  const std::vector<Operation>& all() const { return ops_; }
  /// Checks and coerces args, then calls. Sequences returned by an operation are started
  /// on the component.
  CallStatus call(Component& target, std::string_view name, const Args& args) const;
  /// The same for a call that came from the network: only operations marked remote run.
  CallStatus callRemote(Component& target, std::string_view name, const Args& args) const;
  /// Adds an operation; a name the table already has is refused (it would shadow the first):
  /// an assert where asserts are on, else a logged error, and the first one stays. False if refused.
  bool add(Operation op);
  /// Marks the operation added last as callable from the network.
  void markLastRemote() { ops_.back().remote = true; }

 private:
  std::vector<Operation> ops_;
};

/// Starts a sequence an operation returned on its component.
void startSequenceOn(Component& c, Sequence s);

/// Fills a class's OperationTable from member functions, in its registerOperations.
template <class C>
class OperationBuilder {
 public:
  /// Adds to `table`.
  explicit OperationBuilder(OperationTable& table) : table_(table) {}

  /// An operation called locally only (delayed calls, messages, bindings, scripts).
  template <class R, class... A>
  OperationBuilder& add(std::string name, R (C::*fn)(A...)) {
    addOne(std::move(name), fn);
    return *this;
  }
  /// An operation that peers may call through remote calls.
  template <class R, class... A>
  OperationBuilder& addRemote(std::string name, R (C::*fn)(A...)) {
    if (addOne(std::move(name), fn)) table_.markLastRemote();
    return *this;
  }

 private:
  template <class R, class... A>
  bool addOne(std::string name, R (C::*fn)(A...)) {
    Operation op;
    op.name = std::move(name);
    op.params = {ValueTypeOf<std::remove_cvref_t<A>>::type...};
    op.invoke = [fn](Component& c, const Args& args) {
      invokeWith<R, A...>(static_cast<C&>(c), fn, args, std::index_sequence_for<A...>{});
    };
    return table_.add(std::move(op));
  }
  template <class R, class... A, size_t... I>
  static void invokeWith(C& c, R (C::*fn)(A...), const Args& args, std::index_sequence<I...>) {
    if constexpr (std::is_same_v<R, Sequence>) {
      startSequenceOn(c, (c.*fn)(std::get<std::remove_cvref_t<A>>(args[I])...));
    } else {
      (c.*fn)(std::get<std::remove_cvref_t<A>>(args[I])...);
    }
  }
  OperationTable& table_;
};

template <class C>
concept HasOperations = requires(OperationBuilder<C>& b) { C::registerOperations(b); };

/// The operation table of class C, built once from C::registerOperations.
template <class C>
const OperationTable& operationsOf() {
  static const OperationTable table = [] {
    OperationTable t;
    if constexpr (HasOperations<C>) {
      OperationBuilder<C> b(t);
      C::registerOperations(b);
    }
    return t;
  }();
  return table;
}

}  // namespace stomp

// Declares a component class: its type name (used by lookups by name and the script's
// `call Class.op`), its operation table (from a static registerOperations, if any) and its
// field table (from a static registerFields, if any).
#define STOMP_COMPONENT(Class)                                                             \
 public:                                                                                   \
  static constexpr std::string_view kTypeName = #Class;                                    \
  std::string_view typeName() const override { return kTypeName; }                        \
  const ::stomp::OperationTable& operations() const override {                             \
    return ::stomp::operationsOf<Class>();                                                 \
  }                                                                                        \
  const ::stomp::FieldTable& fields() const override { return ::stomp::fieldsOf<Class>(); } \
                                                                                           \
 private:
