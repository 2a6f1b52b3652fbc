#pragma once
// A small town for house tests: one house built the way the towns build theirs (a box mesh
// with its origin at its centre, a solid collider, a larger trigger volume, an audio source)
// and a dinosaur tagged "Player" standing inside the trigger volume, on a runtime with
// physics and a silent mixer.
#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/Destrukce_domu.h"

namespace stomp::testing {

// Wakes a house on trigger contact by its component's type name, as the player controller
// does.
class HouseWaker : public Component {
  STOMP_COMPONENT(HouseWaker)
 public:
  void onTriggerEnter(Collider& other) override {
    GameObject& o = other.gameObject();
    if (o.tag() == "Rigid")
      if (Component* house = o.getComponent("Destrukce_domu")) house->setEnabled(true);
  }
};

class HouseTest : public ::testing::Test {
 protected:
  using State = Destrukce_domu::State;
  static constexpr float kFrame = 1.0f / 60.0f;

  HouseTest() {
    rt.random().seed(20240611);
    rt.addSystem<PhysicsSystem>();
    audioSystem = rt.addSystem<AudioSystem>();
    rt.prefs().SetInt("single", 1);
  }

  // A house of `size` standing on the ground at `at`, turned by `yaw` degrees.
  GameObject* makeHouse(const Vec3& size, int sceneValue, const Vec3& at = Vec3(0.0f), float yaw = 0.0f,
                        const std::string& name = "House") {
    GameObject* h = rt.createObject(name);
    h->setTag("Rigid");
    h->transform().setPosition(at + Vec3(0, size.y * 0.5f, 0));
    h->transform().setRotation(angleAxis(yaw, Vec3(0, 1, 0)));
    h->addComponent<MeshRenderer>(Mesh::box(size), Material::make("house"));
    h->addComponent<BoxCollider>(size);
    h->addComponent<BoxCollider>(size + Vec3(3.0f, 2.0f, 3.0f))->isTrigger = true;
    h->addComponent<AudioSource>()->spatialBlend = 1.0f;
    addHouseComponent(rt, h, sceneValue);
    return h;
  }
  // A dinosaur just outside the house's wall on its world -Z side, inside the trigger volume.
  GameObject* makeDino(const GameObject& house, const Vec3& size, bool wakes = true) {
    GameObject* d = rt.createObject("Dino");
    d->setTag("Player");
    const Vec3 base = house.transform().position() - Vec3(0, size.y * 0.5f, 0);
    const float reach = std::max(size.x, size.z) * 0.5f;  // walls are at most this far
    d->transform().setPosition(base + Vec3(0, 1.0f, -(reach + 0.9f)));
    d->addComponent<CharacterController>(0.5f, 2.0f);
    if (wakes) d->addComponent<HouseWaker>();
    return d;
  }
  void standard(const Vec3& size = Vec3(6, 8, 6), int sceneValue = 100, float yaw = 0.0f, bool effects = true) {
    if (effects) registerHouseEffects(rt);
    houseSize = size;
    house = makeHouse(size, sceneValue, Vec3(0.0f), yaw);
    houseComp = house->getComponent<Destrukce_domu>();
    dino = makeDino(*house, size);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) rt.frame(kFrame);
  }
  void seconds(float s) { frames(static_cast<int>(std::lround(s / kFrame))); }
  // Steps frames until pred holds or `limit` seconds pass; returns whether it held.
  template <class P>
  bool runUntil(P pred, float limit) {
    for (int i = 0; i < static_cast<int>(limit / kFrame); ++i) {
      rt.frame(kFrame);
      if (pred()) return true;
    }
    return false;
  }
  void setUtok(int u) { rt.prefs().SetInt("utok", u); }

  PrefsStore store;
  Runtime rt{&store};
  AudioSystem* audioSystem = nullptr;
  Vec3 houseSize{0.0f};
  GameObject* house = nullptr;
  Destrukce_domu* houseComp = nullptr;
  GameObject* dino = nullptr;
};

}  // namespace stomp::testing
