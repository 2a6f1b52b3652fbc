/*
 * Ties a game object to one agent of a shared Detour crowd. index_ is the agent's slot while it is
 * joined and -1 otherwise, when the public queries fall back to plain answers. setDestination()
 * snaps the goal to the surface and files a request, and awaiting_ stays set until
 * pushToTransform() sees how the crowd's planning ended and records it in status_. Around a crowd
 * step, pullFromTransform() brings outside movement and changed settings in, and pushToTransform()
 * carries the walk out to the body or the transform.
 */
#include "platform/ai/NavAgent.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "platform/ai/NavCrowd.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

namespace {

// Height is ignored: (0, 0, 0) and (3, 9, 4) are 5 apart.
float flatDistance(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// A body farther than this from its agent was moved on purpose (knocked back home), not pushed.
constexpr float kWarpDistance = 2.0f;
// A destination snapped farther than this is beside the surface: the path is only partial.
constexpr float kBesideSurface = 0.25f;

}  // namespace

NavAgent::~NavAgent() = default;

NavCrowd* NavAgent::crowd() const { return crowd_.get(); }

void NavAgent::start() { join(); }

void NavAgent::onEnable() {
  // Enabling before start() does nothing, since start() joins by itself; later it undoes the
  // leave() of onDisable().
  if (started()) join();
}

void NavAgent::onDisable() { leave(); }

void NavAgent::onDestroy() { leave(); }

void NavAgent::join() {
  if (index_ >= 0 && crowd_) return;
  if (!crowd_) crowd_ = runtime().findComponent<NavCrowd>();
  NavCrowd* c = crowd_.get();
  if (!c) return;
  index_ = c->join(*this);
  // A destination given before the agent had a slot is filed now.
  if (index_ >= 0 && wantsTarget_) requestTarget();
}

void NavAgent::leave() {
  if (NavCrowd* c = crowd_.get()) c->leave(index_);
  index_ = -1;
}

bool NavAgent::setDestination(const Vec3& target) {
  destination_ = target;
  wantsTarget_ = true;
  if (index_ < 0) join();
  if (index_ < 0) return true;  // planned once the agent joins a crowd
  requestTarget();
  // status_ may still hold the previous path's result, so after an earlier Invalid it is awaiting_
  // that makes a newly accepted request return true. True means accepted, not reachable.
  return status_ != PathStatus::Invalid || awaiting_;
}

void NavAgent::requestTarget() {
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return;
  wantsTarget_ = false;
  uint64_t ref = 0;
  if (!c->mesh()->nearestPoint(destination_, kDestinationReach, &snapped_, &ref)) {
    // The old target is dropped too, or the agent would go on walking to its previous goal.
    c->crowd()->resetMoveTarget(index_);
    status_ = PathStatus::Invalid;
    awaiting_ = false;
    return;
  }
  awaiting_ = c->crowd()->requestMoveTarget(index_, static_cast<dtPolyRef>(ref), &snapped_.x);
  if (!awaiting_) status_ = PathStatus::Invalid;
}

void NavAgent::resetPath() {
  wantsTarget_ = false;
  awaiting_ = false;
  if (NavCrowd* c = crowd_.get(); c && index_ >= 0) c->crowd()->resetMoveTarget(index_);
}

// Only the top speed changes, so the target survives. Without a slot the flag is just remembered,
// and pullFromTransform() applies it once the agent has joined.
void NavAgent::setStopped(bool on) {
  if (stopped_ == on) return;
  stopped_ = on;
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return;
  dtCrowdAgentParams p = c->crowd()->getAgent(index_)->params;
  p.maxSpeed = on ? 0.0f : speed;
  c->crowd()->updateAgentParameters(index_, &p);
}

bool NavAgent::warp(const Vec3& p) {
  leave();
  transform().setPosition(p + Vec3(0.0f, baseOffset, 0.0f));
  // Cleared before join(), which would otherwise file the old destination again.
  wantsTarget_ = false;
  awaiting_ = false;
  join();
  return isOnNavMesh();
}

bool NavAgent::pathPending() const { return awaiting_ || wantsTarget_; }

bool NavAgent::isOnNavMesh() const {
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return false;
  const dtCrowdAgent* ag = c->crowd()->getAgent(index_);
  // An agent crossing an off-mesh connection is in another state, so this is false for it as well.
  return ag->active && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavAgent::hasPath() const {
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0 || awaiting_) return false;
  return c->crowd()->getAgent(index_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Adds up the corners the crowd has worked out, which may cover only the start of a long path. If
// the last one is not the end, a straight line to the target is added, so the result can be too
// short: corners 3 and 4 apart with the target 5 further give 12.
float NavAgent::remainingDistance() const {
  // Infinity keeps a test for arrival from passing before the path exists.
  if (pathPending()) return std::numeric_limits<float>::infinity();
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return 0.0f;
  const dtCrowdAgent* ag = c->crowd()->getAgent(index_);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0.0f;
  Vec3 prev(ag->npos[0], ag->npos[1], ag->npos[2]);
  float d = 0.0f;
  bool reachedEnd = false;
  for (int i = 0; i < ag->ncorners; ++i) {
    const Vec3 corner(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]);
    d += glm::length(corner - prev);
    prev = corner;
    reachedEnd = (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) != 0;
  }
  if (!reachedEnd) {
    const float* t = ag->corridor.getTarget();
    d += glm::length(Vec3(t[0], t[1], t[2]) - prev);
  }
  return d;
}

Vec3 NavAgent::velocity() const {
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return Vec3(0.0f);
  const float* v = c->crowd()->getAgent(index_)->vel;
  return Vec3(v[0], v[1], v[2]);
}

Vec3 NavAgent::surfacePosition() const {
  NavCrowd* c = crowd_.get();
  if (!c || index_ < 0) return transform().position() - Vec3(0.0f, baseOffset, 0.0f);
  const float* p = c->crowd()->getAgent(index_)->npos;
  return Vec3(p[0], p[1], p[2]);
}

// Needs a joined agent, as the crowd and index_ are used unchecked.
void NavAgent::pullFromTransform() {
  NavCrowd* c = crowd_.get();
  dtCrowdAgent* ag = c->crowd()->getEditableAgent(index_);
  if (!ag->active) return;
  // speed and acceleration are plain fields that states write directly (a fleeing pedestrian
  // runs faster): the crowd takes their current values before every step.
  const float maxSpeed = stopped_ ? 0.0f : speed;
  if (ag->params.maxSpeed != maxSpeed || ag->params.maxAcceleration != acceleration) {
    dtCrowdAgentParams p = ag->params;
    p.maxSpeed = maxSpeed;
    p.maxAcceleration = acceleration;
    c->crowd()->updateAgentParameters(index_, &p);
  }
  if (ag->state != DT_CROWDAGENT_STATE_WALKING) return;
  const Vec3 at = transform().position() - Vec3(0.0f, baseOffset, 0.0f);
  const Vec3 np(ag->npos[0], ag->npos[1], ag->npos[2]);
  const float moved = flatDistance(at, np);
  // pushToTransform() left the transform at the agent's own position, or its body moving at the
  // agent's velocity, so a larger gap means something else moved it.
  if (moved < 0.01f) return;
  if (moved > kWarpDistance) {
    // Somebody put the character elsewhere: it starts afresh there, with no path.
    const Vec3 dest = destination_;
    // Read before leave() gives up the slot; a goal still being planned or walked is then asked
    // for again from the new place.
    const bool resume = awaiting_ || ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    c->leave(index_);
    index_ = c->join(*this);
    awaiting_ = false;
    if (resume && index_ >= 0) setDestination(dest);
    return;
  }
  // Pushed by the physics world: the agent follows, kept on the surface.
  ag->corridor.movePosition(&at.x, c->mesh()->query(), c->crowd()->getFilter(0));
  // The corridor slides along the surface and may stop short of the requested point, so its own
  // position is copied back for the crowd to steer from.
  const float* p = ag->corridor.getPos();
  ag->npos[0] = p[0];
  ag->npos[1] = p[1];
  ag->npos[2] = p[2];
}

void NavAgent::pushToTransform() {
  NavCrowd* c = crowd_.get();
  const dtCrowdAgent* ag = c->crowd()->getAgent(index_);
  if (!ag->active) return;
  if (awaiting_) {
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      awaiting_ = false;
      // A goal 1 unit beside the surface gives Partial even when the path reaches the snapped
      // point.
      status_ = ag->partial || flatDistance(snapped_, destination_) > kBesideSurface ? PathStatus::Partial
                                                                                     : PathStatus::Complete;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE) {
      awaiting_ = false;
      status_ = PathStatus::Invalid;
    }
  }
  // Arrival drops the target, so hasPath() turns false while status_ keeps its result.
  if (!awaiting_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && remainingDistance() <= stoppingDistance)
    c->crowd()->resetMoveTarget(index_);

  const Vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
  Rigidbody* body = gameObject().getComponent<Rigidbody>();
  if (body && body->inWorld() && !body->isKinematic()) {
    // The body keeps its own vertical speed, so falling is not cancelled.
    body->setVelocity(Vec3(v.x, body->velocity().y, v.z));
  } else if (!stopped_) {
    transform().setPosition(Vec3(ag->npos[0], ag->npos[1] + baseOffset, ag->npos[2]));
  }
  // Compares squared speed: below 0.2 units per second the facing stays, which also avoids
  // normalising a zero vector.
  if (glm::dot(v, v) > 0.04f) transform().setRotation(lookRotation(glm::normalize(v)));
}

}  // namespace stomp
