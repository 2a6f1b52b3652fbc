#pragma once
// Fires when the character is stuck (arrived, yet with no path or standing still) or its
// target lies beside the navigation surface. In patrol mode it moves the patrol on instead.
// A path still being planned is tested before the partial-path test: a planned path keeps the
// old path's status, which would skip patrol points. A stuck episode is logged once.
#include "platform/ai/AITrigger.h"
#include "platform/ai/NavAgent.h"

namespace stomp {

class IsOnJammedTrigger : public AITrigger {
  STOMP_COMPONENT(IsOnJammedTrigger)
 public:
  static void registerOperations(OperationBuilder<IsOnJammedTrigger>& ops) {
    ops.add("CheckJamming", &IsOnJammedTrigger::CheckJamming);
  }
  static void registerFields(FieldBuilder<IsOnJammedTrigger>& f) {
    f.add("hasNavMeshAgent", &IsOnJammedTrigger::hasNavMeshAgent)
        .add("jammed", &IsOnJammedTrigger::jammed)
        .add("start", &IsOnJammedTrigger::start)
        .add("IsPatrol", &IsOnJammedTrigger::IsPatrol);
  }

  Ref<NavAgent> agent;
  bool hasNavMeshAgent = false;
  bool jammed = false;
  bool start = true;
  bool IsPatrol = false;

  std::string displayName() const override { return "Is On Jammed Character"; }
  void initialise(AIStateMachine& m) override;
  bool evaluate(AIStateMachine& m) override;
  void CheckJamming();

 private:
  void nextPatrolPoint();
  bool besideLogged_ = false;  // "bod vedle" said for the current path
  bool stuckLogged_ = false;   // the current stuck episode has been logged
};

}  // namespace stomp
