/*
 * Holds a remote call and a stream update against the vocabulary, giving a reason in words or an
 * empty string when they fit, and tells whether a scene view's id may exist. The functions keep no
 * state and only read the Schema.
 */
#include "platform/net/Schema.h"

namespace stomp::net {

std::string checkCall(const Schema& s, const std::string& method, Target target,
                      const std::vector<NetValue>& args, int sender) {
  const auto it = s.calls.find(method);
  if (it == s.calls.end()) return "a remote call outside the vocabulary";
  const RemoteCallEntry& c = it->second;
  if (target != c.target) return "the wrong target for " + method;
  if (args.size() != c.args.size()) return "the wrong number of arguments for " + method;
  for (size_t i = 0; i < args.size(); ++i)
    if (typeOf(args[i]) != c.args[i]) return "the wrong argument types for " + method;
  // The type loop has passed by now, so std::get finds a PlayerRef as long as the entry's index
  // points at a player argument.
  if (c.senderArg && std::get<PlayerRef>(args[*c.senderArg]).actorNumber != sender)
    return "a player argument of " + method + " that is not the sender";
  if (c.choiceArg && !c.choices.count(std::get<std::string>(args[*c.choiceArg])))
    return "a function name that " + method + " does not accept";
  // Only the sign is tested here: maxToOthers depends on who owns the view, which is not a
  // parameter. Written as !(v >= 0), the test refuses NaN too.
  if (c.boundedArg && *c.boundedArg < args.size() && std::holds_alternative<float>(args[*c.boundedArg])) {
    const float v = std::get<float>(args[*c.boundedArg]);
    if (!(v >= 0.0f)) return "a negative " + method;
  }
  return {};
}

bool Schema::sceneViewExists(int view) const {
  if (view < 1 || view > 999) return false;
  if (sceneViews.empty()) return true;
  for (const auto& [lo, hi] : sceneViews)
    if (view >= lo && view <= hi) return true;
  return false;
}

std::string Schema::checkStreamFields(const std::vector<NetValue>& values) const {
  if (streams.empty()) return {};
  // A view streams the fields of each of its streamed components in turn: the update must
  // split into whole field orders. reach[i]: the first i values split so.
  std::vector<bool> reach(values.size() + 1, false);
  // With streams {vec3, quat} and {float}, the values vec3, quat, float mark reach[0], reach[2]
  // and reach[3], so the update fits. An update without values fits too.
  reach[0] = true;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!reach[i]) continue;
    for (const auto& [name, fields] : streams) {
      if (fields.empty() || i + fields.size() > values.size()) continue;
      bool fits = true;
      for (size_t k = 0; k < fields.size() && fits; ++k) fits = typeOf(values[i + k]) == fields[k];
      if (fits) reach[i + fields.size()] = true;
    }
  }
  if (reach[values.size()]) return {};
  return "stream fields (" + std::to_string(values.size()) + ") that fit no component's field order";
}

}  // namespace stomp::net
