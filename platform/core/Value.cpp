/*
 * Names, prints and converts values held in a variant, with toString and coerce choosing their
 * path by typeOf.
 */
#include "platform/core/Value.h"

#include <cstdio>

namespace stomp {

// Relies on ValueType listing its members in the same order as the variant's alternatives;
// changing one order without the other would mislabel values.
ValueType typeOf(const Value& v) { return static_cast<ValueType>(v.index()); }

std::string_view typeName(ValueType t) {
  switch (t) {
    case ValueType::None: return "none";
    case ValueType::Int: return "int";
    case ValueType::Float: return "float";
    case ValueType::Bool: return "bool";
    case ValueType::String: return "string";
    case ValueType::Vector3: return "vector";
    case ValueType::Quaternion: return "quaternion";
    case ValueType::Object: return "object";
    case ValueType::Player: return "player";
  }
  // Reached only by a number outside the cases above.
  return "?";
}

std::string toString(const Value& v) {
  char buf[128];
  switch (typeOf(v)) {
    case ValueType::None: return "none";
    case ValueType::Int: return std::to_string(std::get<int>(v));
    // %g keeps six significant digits, so 1234567 prints as 1.23457e+06 and the text may not give
    // back the exact value.
    case ValueType::Float: std::snprintf(buf, sizeof buf, "%g", std::get<float>(v)); return buf;
    case ValueType::Bool: return std::get<bool>(v) ? "true" : "false";
    case ValueType::String: return "\"" + std::get<std::string>(v) + "\"";
    case ValueType::Vector3: {
      const Vec3& p = std::get<Vec3>(v);
      std::snprintf(buf, sizeof buf, "%g,%g,%g", p.x, p.y, p.z);
      return buf;
    }
    case ValueType::Quaternion: {
      const Quat& q = std::get<Quat>(v);
      std::snprintf(buf, sizeof buf, "quat(%g,%g,%g,%g)", q.w, q.x, q.y, q.z);
      return buf;
    }
    case ValueType::Object: return "object#" + std::to_string(std::get<ObjectHandle>(v).index);
    case ValueType::Player: return "player#" + std::to_string(std::get<PlayerRef>(v).actorNumber);
  }
  return "?";
}

// Succeeds for an equal type, or from Int to Float or Bool, and leaves out untouched when it
// returns false. For Bool just 0 and 1 pass: Int 1 becomes true, Int 2 is refused.
bool coerce(const Value& v, ValueType t, Value& out) {
  const ValueType have = typeOf(v);
  if (have == t) {
    out = v;
    return true;
  }
  if (have == ValueType::Int && t == ValueType::Float) {
    out = static_cast<float>(std::get<int>(v));
    return true;
  }
  if (have == ValueType::Int && t == ValueType::Bool) {
    const int i = std::get<int>(v);
    if (i != 0 && i != 1) return false;
    out = (i == 1);
    return true;
  }
  return false;
}

}  // namespace stomp
