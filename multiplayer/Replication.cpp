/*
 * Helpers for ownership, rotation easing and typed player properties that treat missing or
 * mistyped data as a normal case.
 */
#include "multiplayer/Replication.h"

#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/net/NetworkedObject.h"

namespace stomp {

bool ownedHere(const GameObject& obj) {
  const auto* n = obj.getComponent<NetworkedObject>();
  return !n || n->isMine();
}

Quat easeRotation(const Quat& from, const Quat& to, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // q and -q are the same rotation, so a negative dot product flips the target to avoid the long
  // way round.
  const Quat target = glm::dot(from, to) < 0.0f ? -to : to;
  const Quat q = glm::normalize(Quat(glm::mix(from.w, target.w, t), glm::mix(from.x, target.x, t),
                                     glm::mix(from.y, target.y, t), glm::mix(from.z, target.z, t)));
  // A NaN or infinity in the old rotation would spread into each later blend; taking the target
  // whole ends that.
  return finite(q) ? q : to;
}

std::string playerString(const NetSession& n, int actor, const char* key) {
  const net::Props* p = n.playerProperties(actor);
  if (!p) return {};
  auto it = p->find(key);
  return it != p->end() && std::holds_alternative<std::string>(it->second) ? std::get<std::string>(it->second)
                                                                         : std::string();
}

bool playerInt(const NetSession& n, int actor, const char* key, int32_t& out) {
  const net::Props* p = n.playerProperties(actor);
  if (!p) return false;
  auto it = p->find(key);
  if (it == p->end() || !std::holds_alternative<int32_t>(it->second)) return false;
  out = std::get<int32_t>(it->second);
  return true;
}

void raiseLocalCounter(NetSession& n, const char* key) {
  int32_t v = 0;
  playerInt(n, n.localPlayer().actorNumber, key, v);
  // An unset counter is written as 1; at INT32_MAX it stays put, since adding 1 would overflow.
  n.setLocalPlayerProperties({{key, int32_t{v < INT32_MAX ? v + 1 : v}}});
}

}  // namespace stomp
