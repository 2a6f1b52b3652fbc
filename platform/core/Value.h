#pragma once
// Typed arguments of named operations: delayed calls, messages, remote calls, interface
// bindings and script calls all pass these.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace stomp {

/// The type of a Value: an operation's parameter or a field.
enum class ValueType { None, Int, Float, Bool, String, Vector3, Quaternion, Object, Player };

/// One argument or field value; std::monostate is no value.
using Value = std::variant<std::monostate, int, float, bool, std::string, Vec3, Quat, ObjectHandle, PlayerRef>;
/// The arguments of one call, in order.
using Args = std::vector<Value>;

/// The type a value holds.
ValueType typeOf(const Value& v);
/// The type's name as scripts and logs write it.
std::string_view typeName(ValueType t);
/// The value as a log line shows it.
std::string toString(const Value& v);

/// Converts v to type t where that loses nothing a caller would care about: int to float,
/// int 0/1 to bool. Returns false when the value does not fit.
bool coerce(const Value& v, ValueType t, Value& out);

/// The ValueType of a C++ type an operation may take or a field may hold.
template <class T> struct ValueTypeOf;
template <> struct ValueTypeOf<int> { static constexpr ValueType type = ValueType::Int; };
template <> struct ValueTypeOf<float> { static constexpr ValueType type = ValueType::Float; };
template <> struct ValueTypeOf<bool> { static constexpr ValueType type = ValueType::Bool; };
template <> struct ValueTypeOf<std::string> { static constexpr ValueType type = ValueType::String; };
template <> struct ValueTypeOf<Vec3> { static constexpr ValueType type = ValueType::Vector3; };
template <> struct ValueTypeOf<Quat> { static constexpr ValueType type = ValueType::Quaternion; };
template <> struct ValueTypeOf<ObjectHandle> { static constexpr ValueType type = ValueType::Object; };
template <> struct ValueTypeOf<PlayerRef> { static constexpr ValueType type = ValueType::Player; };

}  // namespace stomp
