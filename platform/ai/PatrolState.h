#pragma once
// Walks a loop of patrol points, taken from the children of a parent transform. The named
// message "GetNextPatrolPoint" (sent by triggers on the same object) moves on to the next.
#include <vector>

#include "platform/ai/AIState.h"
#include "platform/core/Math.h"

namespace stomp {

class NavAgent;

/// Walks a loop of patrol points; "GetNextPatrolPoint" moves on to the next.
class PatrolState : public AIState {
  STOMP_COMPONENT(PatrolState)
 public:
  /// "GetNextPatrolPoint", sent by triggers on the same object.
  static void registerOperations(OperationBuilder<PatrolState>& ops) {
    ops.add("GetNextPatrolPoint", &PatrolState::GetNextPatrolPoint);
  }
  /// Lists the point walked to for scripts and dumps.
  static void registerFields(FieldBuilder<PatrolState>& f) { f.add("current", &PatrolState::current); }

  /// Walking speed of the agent.
  float speed = 2.0f;
  /// The points walked, in order, in world space.
  std::vector<Vec3> points;
  int current = -1;  ///< index of the point walked to; -1 before the first

  /// The world positions of the parent's children, in order, become the points.
  void setPatrolPoints(const Transform& parent);
  /// Walks to the next point, round to the first after the last.
  void GetNextPatrolPoint();

  void enter(AIStateMachine& m) override;
  void tick(AIStateMachine& m) override;

 private:
  NavAgent* agent();
};

}  // namespace stomp
