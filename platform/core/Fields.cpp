/*
 * Looks up a component's fields by name and turns their values into text. dumpFields walks the
 * table of the component's class and hands each field to formatFieldValue, which reads the value
 * once and prints it by the type recorded when the field was registered. Object references are
 * resolved through the component's runtime, so they print as names.
 */
#include "platform/core/Fields.h"

#include "platform/core/Component.h"
#include "platform/core/Format.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace stomp {

// Scans in registration order: with a repeated name the first entry wins, and the pointer holds
// until the table grows.
const Field* FieldTable::find(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

std::string formatFieldValue(const Field& f, const Component& c) {
  const Value v = f.read(c);
  std::string out(typeName(f.type));
  out += ' ';
  switch (f.type) {
    case ValueType::Int: out += std::to_string(std::get<int>(v)); break;
    case ValueType::Float: out += formatFloat(std::get<float>(v)); break;
    case ValueType::Bool: out += std::get<bool>(v) ? "true" : "false"; break;
    case ValueType::String: out += quotedForLog(std::get<std::string>(v)); break;
    case ValueType::Vector3: {
      const Vec3& p = std::get<Vec3>(v);
      out += formatFloat(p.x) + "," + formatFloat(p.y) + "," + formatFloat(p.z);
      break;
    }
    case ValueType::Quaternion: {
      const Quat& q = std::get<Quat>(v);
      out += formatFloat(q.w) + "," + formatFloat(q.x) + "," + formatFloat(q.y) + "," + formatFloat(q.z);
      break;
    }
    case ValueType::Object: {
      // An empty handle and the handle of a destroyed object both resolve to nothing and print as
      // null.
      const GameObject* o = c.runtime().resolve(std::get<ObjectHandle>(v));
      out += o ? quotedForLog(o->name()) : std::string("null");
      break;
    }
    default: out += toString(v); break;
  }
  return out;
}

std::string dumpFields(const Component& c) {
  std::string out;
  for (const Field& f : c.fields().all()) {
    out += c.typeName();
    out += '.';
    out += f.name;
    out += " = ";
    out += formatFieldValue(f, c);
    out += '\n';
  }
  return out;
}

}  // namespace stomp
