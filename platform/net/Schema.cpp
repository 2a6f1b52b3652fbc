/*
 * Checks one remote call against its vocabulary entry and returns the first mismatch as a reason,
 * or an empty string.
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
  // The count and type checks above must come first: std::get throws on another type, and the
  // index must lie inside args. Actor 3 naming player 4 here is refused.
  if (c.senderArg && std::get<PlayerRef>(args[*c.senderArg]).actorNumber != sender)
    return "a player argument of " + method + " that is not the sender";
  if (c.choiceArg && !c.choices.count(std::get<std::string>(args[*c.choiceArg])))
    return "a function name that " + method + " does not accept";
  return {};
}

}  // namespace stomp::net
