/*
 * Sets up a runtime with physics, animation and audio for each test, and builds creatures in it by
 * class name. Tests set keys through input(), move time on with frames(), and read back the
 * animator or the warnings, which the log sink fills with each line that is not Info.
 */
#pragma once
// A flat layer-8 ground, the physics and animation systems, and creatures built from the table.
#include <string>
#include <vector>

#include "content/SpeciesModels.h"
#include "creatures/CreatureClasses.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"

namespace stomp::test {

struct CreatureWorld {
  Runtime rt;
  std::vector<std::string> warnings;

  CreatureWorld() {
    rt.addSystem<PhysicsSystem>();
    rt.addSystem<AnimationSystem>();
    rt.addSystem<AudioSystem>();
    Log::setSink([this](LogLevel level, const std::string& line) {
      if (level != LogLevel::Info) warnings.push_back(line);
    });
    GameObject* ground = rt.createObject("Ground");
    ground->setLayer(8);
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0.
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->addComponent<BoxCollider>(Vec3(400, 1, 400));
  }
  // The sink captures this, so it has to go before the warnings list does.
  ~CreatureWorld() { Log::setSink({}); }

  Creature* make(std::string_view className, bool ai = false) {
    CreatureOptions o;
    o.ai = ai;
    return buildCreature(rt, nullptr, *species::byClass(className), o);
  }
  void frames(int n, float dt) {
    for (int i = 0; i < n; ++i) rt.frame(dt);
  }
  Input& input() { return rt.input(); }
};

inline Animator& animOf(Creature* c) { return *c->gameObject().getComponent<Animator>(); }
inline std::string current(Creature* c) { return std::string(animOf(c).currentStateInfo().name); }

}  // namespace stomp::test
