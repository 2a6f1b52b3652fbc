#pragma once
// Small helpers the replicated player components share: who owns a copy, whether received
// values are usable, and the per-frame easing of a remote copy toward them.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Math.h"
#include "platform/net/NetSession.h"

namespace stomp {

class GameObject;
class Runtime;

// The local peer owns the copy on `obj` (its NetworkedObject says so). An object without one
// is a plain local object and counts as owned.
bool ownedHere(const GameObject& obj);

// Values off the network are used only when every component is a finite number.
inline bool finite(float v) { return std::isfinite(v); }
inline bool finite(const Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
inline bool finite(const Quat& q) { return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w); }

// Easing of a remote copy: t is frame time x smoothing. At very low frame rates t passes 1,
// where a plain lerp overshoots and swings ever wider; it is held at 1 (arrive at once).
inline Vec3 easePosition(const Vec3& from, const Vec3& to, float t) {
  return glm::mix(from, to, std::clamp(t, 0.0f, 1.0f));
}
// A normalised lerp along the shorter way round.
Quat easeRotation(const Quat& from, const Quat& to, float t);

// A player's string property ("TeamName"), empty when unset or of another type.
std::string playerString(const NetSession& n, int actor, const char* key);
// A player's int property; false when unset or of another type.
bool playerInt(const NetSession& n, int actor, const char* key, int32_t& out);
// Reads the local player's int counter and writes value + 1, as the room's counters are kept.
void raiseLocalCounter(NetSession& n, const char* key);

}  // namespace stomp
