/*
 * Watches a navigation agent for a path that leads nowhere. initialise looks up the agent and
 * schedules the first CheckJamming a second later. That run clears start, and from then on
 * evaluate repeats the check on each call before reporting jammed.
 */
#include "rampage/IsOnJammedTrigger.h"

#include "platform/ai/AIStateMachine.h"
#include "platform/core/Log.h"

namespace stomp {

void IsOnJammedTrigger::initialise(AIStateMachine& m) {
  if (!agent) agent = m.gameObject().getComponent<NavAgent>();
  hasNavMeshAgent = static_cast<bool>(agent);
  invoke("CheckJamming", 1.0f);
}

bool IsOnJammedTrigger::evaluate(AIStateMachine&) {
  if (!start) CheckJamming();
  return hasNavMeshAgent && jammed;
}

void IsOnJammedTrigger::nextPatrolPoint() {
  runtime().sendMessage(gameObject(), "GetNextPatrolPoint", {}, MessageOptions::DontRequireReceiver);
}

void IsOnJammedTrigger::CheckJamming() {
  NavAgent* a = agent.get();
  if (!a) return;
  start = false;
  if (a->pathPending()) {
    // A new path is a new episode.
    besideLogged_ = stuckLogged_ = false;
    return;
  }
  if (a->pathStatus() == PathStatus::Partial) {
    if (IsPatrol) {
      nextPatrolPoint();
      Log::info("bod vedle patrol");
    } else {
      jammed = true;
      if (!besideLogged_) Log::info("bod vedle");
      besideLogged_ = true;
    }
  }
  // Tested again because the patrol message above may have requested a new path, whose distance is
  // not known yet.
  if (a->pathPending()) return;
  if (a->isOnNavMesh() != enabled()) return;
  // Still travelling, or within stopping distance but moving along a path; ending the episode here
  // lets the next one be logged.
  if (a->remainingDistance() > a->stoppingDistance || (a->hasPath() && glm::dot(a->velocity(), a->velocity()) != 0.0f)) {
    stuckLogged_ = false;
    return;
  }
  if (IsPatrol) {
    nextPatrolPoint();
    if (!stuckLogged_) Log::info("zaseknuti patrol");
  } else {
    jammed = true;
    if (!stuckLogged_) Log::info("zaseknuti");
  }
  stuckLogged_ = true;
}

}  // namespace stomp
