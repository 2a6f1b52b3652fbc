/*
 * Plans an escape on a countdown: enter() zeroes it so the first tick plans at once, and each plan
 * tries up to five directions on the navigation mesh before handing the agent one destination.
 */
#include "platform/ai/FleeState.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"

namespace stomp {

void FleeState::enter(AIStateMachine& m) {
  if (NavAgent* a = m.agent()) a->speed = speed;
  replan_ = 0.0f;
}

void FleeState::tick(AIStateMachine& m) {
  NavAgent* a = m.agent();
  if (!a) return;
  replan_ -= runtime().time().deltaTime;
  if (replan_ > 0.0f) return;
  replan_ = replanSeconds;
  NavCrowd* crowd = a->crowd();
  if (!crowd || !crowd->mesh()) return;
  const Vec3 at = a->surfacePosition();
  const Transform* threat = nullptr;
  float best = 1e30f;
  for (const Transform* t : finder->transforms(runtime())) {
    const Vec3 d = t->position() - at;
    const float dd = d.x * d.x + d.z * d.z;
    if (dd < best) best = dd, threat = t;
  }
  if (!threat) return;
  Vec3 away = at - threat->position();
  away.y = 0.0f;
  // Standing on the threat gives no direction to normalise, so a fixed one is used.
  if (glm::dot(away, away) < 1e-4f) away = Vec3(1, 0, 0);
  away = glm::normalize(away);
  // Straight away first, then ever wider turns, until a point lands farther from the threat.
  Vec3 pick(0.0f);
  float pickGain = 0.0f;
  for (float turn : {0.0f, 45.0f, -45.0f, 90.0f, -90.0f}) {
    const Vec3 dir = angleAxis(turn, Vec3(0, 1, 0)) * away;
    Vec3 goal;
    if (!crowd->mesh()->nearestPoint(at + dir * runLength, 4.0f, &goal)) continue;
    const Vec3 from = goal - threat->position();
    const float gain = glm::length(Vec2(from.x, from.z)) - std::sqrt(best);
    // A candidate must beat the best by more than 1. From a threat 4 away, a goal 13 from it gains
    // 9; at runLength 10 a straight gain above 6 ends the search.
    if (gain > pickGain + 1.0f) {
      pick = goal;
      pickGain = gain;
      if (turn == 0.0f && gain > runLength * 0.6f) break;
    }
  }
  // If nothing gains, the earlier destination stands.
  if (pickGain > 0.0f) a->setDestination(pick);
}

}  // namespace stomp
