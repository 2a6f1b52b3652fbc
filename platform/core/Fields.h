#pragma once
// Named fields: each component class lists the fields a script may read, by name, in one
// table built once per class from member pointers (beside its operation table).
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Value.h"

namespace stomp {

class Component;

/// One readable field of a class: its name, type and how to read it.
struct Field {
  /// The name scripts read it by ("nasobek").
  std::string name;
  /// The type its reads return.
  ValueType type = ValueType::None;
  /// Object references read as the handle of the object they name (an empty handle for none).
  std::function<Value(const Component&)> read;
};

/// The fields of one component class, by name.
class FieldTable {
 public:
  /// The field of that name; null when there is none.
  const Field* find(std::string_view name) const;
  /// Every field, in the order they were added.
  const std::vector<Field>& all() const { return fields_; }
  /// Adds a field (registerFields does, through FieldBuilder).
  void add(Field f) { fields_.push_back(std::move(f)); }

 private:
  std::vector<Field> fields_;
};

/// "int 120", "float 0.5", "bool true", "string \"x\"", "vector 1,2,3", "quaternion w,x,y,z",
/// "object \"Name\"" or "object null"; floats as the store dump writes them.
std::string formatFieldValue(const Field& f, const Component& c);
/// One line per field: "<Class>.<field> = <value>\n".
std::string dumpFields(const Component& c);

/// Fills a class's FieldTable from data members, in its registerFields.
template <class C>
class FieldBuilder {
 public:
  /// Adds to `table`.
  explicit FieldBuilder(FieldTable& table) : table_(table) {}

  /// Lists `member` under `name`; enums read as ints, Refs as the handle of their object.
  template <class T>
  FieldBuilder& add(std::string name, T C::*member) {
    Field f;
    f.name = std::move(name);
    if constexpr (std::is_enum_v<T>) {
      f.type = ValueType::Int;
      f.read = [member](const Component& c) -> Value { return static_cast<int>(static_cast<const C&>(c).*member); };
    } else if constexpr (requires(const T& r) { r.get(); }) {
      // A Ref to an object or to a component: named by the object that carries it.
      f.type = ValueType::Object;
      f.read = [member](const Component& c) -> Value {
        auto* target = (static_cast<const C&>(c).*member).get();
        if (!target) return ObjectHandle{};
        if constexpr (requires { target->handle(); }) return target->handle();
        else return target->gameObject().handle();
      };
    } else {
      f.type = ValueTypeOf<T>::type;
      f.read = [member](const Component& c) -> Value { return static_cast<const C&>(c).*member; };
    }
    table_.add(std::move(f));
    return *this;
  }

 private:
  FieldTable& table_;
};

template <class C>
concept HasFields = requires(FieldBuilder<C>& b) { C::registerFields(b); };

/// The field table of class C, built once from C::registerFields.
template <class C>
const FieldTable& fieldsOf() {
  static const FieldTable table = [] {
    FieldTable t;
    if constexpr (HasFields<C>) {
      FieldBuilder<C> b(t);
      C::registerFields(b);
    }
    return t;
  }();
  return table;
}

}  // namespace stomp
