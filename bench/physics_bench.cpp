// One physics fixed step of a busy town: 500 dynamic bodies, 200 trigger volumes with a
// receiver each, and the player's character controller walking through them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "AllocCounter.h"

#include "platform/core/Runtime.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using namespace stomp;

namespace {

class StayCounter : public Component {
  STOMP_COMPONENT(StayCounter)
 public:
  void onTriggerStay(Collider&) override { ++stays; }
  void onCollisionEnter(Collision&) override { ++hits; }
  long long stays = 0;
  long long hits = 0;
};

struct Town {
  Runtime rt;
  PhysicsSystem* physics = nullptr;
  CharacterController* cc = nullptr;
  std::vector<StayCounter*> counters;
  float angle = 0.0f;

  Town() {
    physics = rt.addSystem<PhysicsSystem>();
    GameObject* ground = rt.createObject("ground");
    ground->setLayer(8);
    ground->transform().setPosition(Vec3(0, -0.5f, 0));
    ground->addComponent<BoxCollider>(Vec3(200, 1, 200));
    // 500 crates and balls on a 25 x 20 grid, dropped from staggered heights.
    for (int i = 0; i < 500; ++i) {
      GameObject* o = rt.createObject("debris");
      const float x = static_cast<float>(i % 25) * 1.6f - 20.0f;
      const float z = static_cast<float>(i / 25) * 1.6f - 16.0f;
      o->transform().setPosition(Vec3(x, 1.0f + static_cast<float>(i % 7) * 0.8f, z));
      if (i % 2) o->addComponent<BoxCollider>(Vec3(1.0f));
      else o->addComponent<SphereCollider>(0.5f);
      o->addComponent<Rigidbody>()->setMass(1.0f + static_cast<float>(i % 3));
    }
    // 200 trigger volumes over the same ground, so many bodies sit inside one.
    for (int i = 0; i < 200; ++i) {
      GameObject* o = rt.createObject("zone");
      o->transform().setPosition(Vec3(static_cast<float>(i % 20) * 2.2f - 21.0f, 1.0f,
                                      static_cast<float>(i / 20) * 3.4f - 16.0f));
      o->addComponent<BoxCollider>(Vec3(1.5f, 2.0f, 1.5f))->isTrigger = true;
      counters.push_back(o->addComponent<StayCounter>());
    }
    GameObject* dino = rt.createObject("dino");
    dino->setTag("Player");
    dino->transform().setPosition(Vec3(0, 1.05f, 0));
    cc = dino->addComponent<CharacterController>();
    dino->addComponent<StayCounter>();
  }

  // The controller circles through the field, then the world steps once.
  void step() {
    angle += 0.02f;
    cc->move(Vec3(std::cos(angle), 0.0f, std::sin(angle)) * 0.16f + Vec3(0, -0.04f, 0));
    physics->physicsStep(rt, 0.02f);
  }

  long long stays() const {
    long long n = 0;
    for (auto* c : counters) n += c->stays;
    return n;
  }
};

// While the debris is falling and piling up: every body awake.
void BM_PhysicsStepFalling(benchmark::State& state) {
  auto town = std::make_unique<Town>();
  int age = 0;
  for (auto _ : state) {
    if (age == 150) {  // 3 s: start over so the bodies stay in motion
      state.PauseTiming();
      town = std::make_unique<Town>();
      age = 0;
      state.ResumeTiming();
    }
    town->step();
    ++age;
  }
  state.counters["bodies"] = town->physics->bodyCount();
}
BENCHMARK(BM_PhysicsStepFalling)->Unit(benchmark::kMicrosecond);

// After the debris has settled: most bodies asleep, the controller still shoving some.
void BM_PhysicsStepSettled(benchmark::State& state) {
  Town town;
  for (int i = 0; i < 500; ++i) town.step();
  const long long before = town.stays();
  long long steps = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    town.step();
    ++steps;
  }
  meter.report(state);
  state.counters["stays_per_step"] =
      benchmark::Counter(static_cast<double>(town.stays() - before) / static_cast<double>(std::max(1ll, steps)));
  state.counters["bodies"] = town.physics->bodyCount();
}
BENCHMARK(BM_PhysicsStepSettled)->Unit(benchmark::kMicrosecond);

// The two queries of an attack blast and a ground ray, against the same town.
void BM_PhysicsBlastQueries(benchmark::State& state) {
  Town town;
  for (int i = 0; i < 200; ++i) town.step();
  size_t found = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    const auto a = town.physics->overlapSphere(Vec3(0, 0.5f, 0), 2.0f);
    const auto b = town.physics->overlapSphere(Vec3(0, 0.5f, 0), 2.0f);
    RaycastHit hit;
    town.physics->raycast(Vec3(3, 5, 3), Vec3(0, -1, 0), std::numeric_limits<float>::infinity(), 256u, &hit);
    found += a.size() + b.size();
    benchmark::DoNotOptimize(hit);
  }
  meter.report(state);
  state.counters["found_per_query"] = benchmark::Counter(static_cast<double>(found) / 2.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsBlastQueries)->Unit(benchmark::kMicrosecond);

}  // namespace
