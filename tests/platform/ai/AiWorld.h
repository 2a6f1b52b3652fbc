#pragma once
// A small walled yard for AI tests: a 40 x 40 ground with one house in the middle, its
// navigation surface baked into a crowd, and characters made on demand.
#include <memory>

#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"

namespace stomp::testing {

struct AiWorld {
  Runtime rt;
  NavCrowd* crowd = nullptr;
  GameObject* house = nullptr;
  static constexpr float kFps = 60.0f;

  // The house stands at the origin, 6 x 6 wide.
  explicit AiWorld(bool withHouse = true) {
    GameObject* ground = rt.createObject("Ground");
    ground->addComponent<BoxCollider>(Vec3(40, 1, 40), Vec3(0, -0.5f, 0));
    if (withHouse) {
      house = rt.createObject("House");
      house->transform().setPosition(Vec3(0, 4, 0));
      house->addComponent<BoxCollider>(Vec3(6, 8, 6));
    }
    std::string error;
    auto mesh = NavMesh::bake(collectStaticGeometry(rt), NavBakeSettings{}, &error);
    GameObject* nav = rt.createObject("Navigation");
    crowd = nav->addComponent<NavCrowd>();
    crowd->setMesh(mesh);
  }

  // A character with an agent and a state machine whose states go on a "States" child.
  GameObject* character(const Vec3& at, const char* name = "Walker", bool withAgent = true) {
    GameObject* c = rt.createObject(name);
    c->transform().setPosition(at);
    if (withAgent) c->addComponent<NavAgent>();
    c->addComponent<AIStateMachine>();
    rt.createObject("States", c);
    return c;
  }
  static GameObject* states(GameObject* c) { return c->children().front(); }

  void run(float seconds) {
    for (int i = 0, n = static_cast<int>(seconds * kFps + 0.5f); i < n; ++i) rt.frame(1.0f / kFps);
  }
  // Runs until done() or the time is up; true when done.
  template <class Fn>
  bool runUntil(float seconds, Fn&& done) {
    for (int i = 0, n = static_cast<int>(seconds * kFps); i < n; ++i) {
      rt.frame(1.0f / kFps);
      if (done()) return true;
    }
    return false;
  }
};

inline bool insideHouse(const Vec3& p) { return std::abs(p.x) < 3.0f && std::abs(p.z) < 3.0f; }

}  // namespace stomp::testing
