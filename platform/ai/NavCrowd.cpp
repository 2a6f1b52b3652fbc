/*
 * Drives a Detour crowd over the bound mesh and keeps agents_ in step with Detour's own slots, so
 * an index from join names the same agent in both. A step lets the agents pull from their
 * transforms, advances the crowd, then lets them push the results back. Without a mesh, or after a
 * failed init, crowd_ is null and joining or stepping does nothing.
 */
#include "platform/ai/NavCrowd.h"

#include <DetourCrowd.h>

#include "platform/ai/NavAgent.h"
#include "platform/core/Runtime.h"

namespace stomp {

NavCrowd::NavCrowd() = default;

NavCrowd::~NavCrowd() { dtFreeCrowd(crowd_); }

void NavCrowd::setMesh(std::shared_ptr<NavMesh> mesh) {
  std::vector<NavAgent*> members;
  for (NavAgent* a : agents_)
    if (a) {
      // The old indices belong to the crowd about to be freed, so they are cleared before the
      // members join the new one.
      a->index_ = -1;
      members.push_back(a);
    }
  agents_.clear();
  free_ = 0;
  dtFreeCrowd(crowd_);
  crowd_ = nullptr;
  mesh_ = std::move(mesh);
  if (!mesh_) return;
  crowd_ = dtAllocCrowd();
  if (!crowd_->init(kMaxAgents, 1.0f, mesh_->detour())) {
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
    return;
  }
  *crowd_->getEditableFilter(0) = mesh_->filter();
  // Cheap avoidance: town folk only need to step round each other.
  dtObstacleAvoidanceParams low = *crowd_->getObstacleAvoidanceParams(0);
  low.adaptiveDivs = 5;
  low.adaptiveRings = 2;
  low.adaptiveDepth = 1;
  crowd_->setObstacleAvoidanceParams(0, &low);
  for (NavAgent* a : members) a->join();
}

int NavCrowd::join(NavAgent& agent) {
  if (!crowd_) return -1;
  const Vec3 at = agent.transform().position() - Vec3(0.0f, agent.baseOffset, 0.0f);
  // Starts as the unsnapped position, because nearestPoint leaves it untouched when no surface is
  // within reach.
  Vec3 on = at;
  mesh_->nearestPoint(at, 2.0f, &on);
  dtCrowdAgentParams p{};
  p.radius = agent.radius;
  p.height = agent.height;
  p.maxAcceleration = agent.acceleration;
  p.maxSpeed = agent.stopped_ ? 0.0f : agent.speed;
  p.collisionQueryRange = agent.radius * 12.0f;
  p.pathOptimizationRange = agent.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  p.obstacleAvoidanceType = 0;
  p.separationWeight = 2.0f;
  p.queryFilterType = 0;
  const int index = crowd_->addAgent(&on.x, &p);
  if (index < 0) return -1;
  // A slot past the end is new, while a null one inside is reused and stops counting as free: 3
  // slots with 1 free count 2 agents, and 3 after the reuse.
  if (static_cast<size_t>(index) >= agents_.size()) agents_.resize(static_cast<size_t>(index) + 1, nullptr);
  else if (!agents_[static_cast<size_t>(index)]) --free_;
  agents_[static_cast<size_t>(index)] = &agent;
  return index;
}

void NavCrowd::leave(int index) {
  if (!crowd_ || index < 0 || static_cast<size_t>(index) >= agents_.size()) return;
  crowd_->removeAgent(index);
  agents_[static_cast<size_t>(index)] = nullptr;
  ++free_;
}

void NavCrowd::step(float dt) {
  if (!crowd_ || dt <= 0.0f) return;
  for (NavAgent* a : agents_)
    if (a) a->pullFromTransform();
  crowd_->update(dt, nullptr);
  for (NavAgent* a : agents_)
    if (a) a->pushToTransform();
}

void NavCrowd::fixedUpdate() { step(runtime().time().fixedDeltaTime); }

}  // namespace stomp
