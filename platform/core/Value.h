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

enum class ValueType { None, Int, Float, Bool, String, Vector3, Quaternion, Object, Player };

using Value = std::variant<std::monostate, int, float, bool, std::string, Vec3, Quat, ObjectHandle, PlayerRef>;
using Args = std::vector<Value>;

ValueType typeOf(const Value& v);
std::string_view typeName(ValueType t);
std::string toString(const Value& v);

/// Converts v to type t where that loses nothing a caller would care about: int to float,
/// int 0/1 to bool. Returns false when the value does not fit.
bool coerce(const Value& v, ValueType t, Value& out);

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
