#pragma once
// A patch of town for the car, blast and activation tests: flat ground, the town's own car
// (from the content builder) and a dinosaur tagged "Player", on a runtime with physics and a
// silent mixer, in single-player unless a test says otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/Content.h"
#include "content/TownLife.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/PrefsStore.h"
#include "platform/net/NetworkedObjectHandle.h"

namespace stomp::testing {

// Records the damage every "ApplyDamage" brings.
class DamageProbe : public Component {
  STOMP_COMPONENT(DamageProbe)
 public:
  static void registerOperations(OperationBuilder<DamageProbe>& ops) { ops.add("ApplyDamage", &DamageProbe::ApplyDamage); }
  void ApplyDamage(float d) { taken.push_back(d); }
  std::vector<float> taken;
};

// A networked object that only records: the calls never come back, as when the room is slow.
class RecordingHandle : public NetworkedObjectHandle {
 public:
  void rpcAllBuffered(std::string_view method, const Args&) override { sent.emplace_back(method); }
  int count(const std::string& m) const { return static_cast<int>(std::count(sent.begin(), sent.end(), m)); }
  std::vector<std::string> sent;
};

class TownLifeTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  TownLifeTest() {
    rt.random().seed(777);
    rt.addSystem<PhysicsSystem>();
    rt.addSystem<AudioSystem>();
    rt.prefs().SetInt("single", 1);
    registerTemplates(rt);
    GameObject* ground = rt.createObject("Ground");
    ground->addComponent<BoxCollider>(Vec3(200, 1, 200), Vec3(0, -0.5f, 0));
  }
  // A car standing at `at` on the ground, not yet on a path.
  GameObject* makeCar(const Vec3& at = Vec3(0.0f), const std::string& name = "Car") {
    GameObject* c = buildCar(rt, name, 0);
    c->transform().setPosition(at + Vec3(0, 0.95f, 0));
    return c;
  }
  // A dinosaur at `at`, feet on the ground.
  GameObject* makeDino(const Vec3& at) {
    GameObject* d = rt.createObject("Dino");
    d->setTag("Player");
    d->transform().setPosition(at + Vec3(0, 1.0f, 0));
    d->addComponent<CharacterController>(0.5f, 2.0f);
    return d;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  void setUtok(int u) { rt.prefs().SetInt("utok", u); }

  PrefsStore store;
  Runtime rt{&store};
};

}  // namespace stomp::testing
