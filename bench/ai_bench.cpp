// Town AI in the busiest town ("Hra 5"): the navigation bake from the town's static geometry,
// and whole frames with its own 36 pedestrians, with 200, and with the AI switched off; the
// AI alone (crowd step and state machines) is timed beside them.
#include <benchmark/benchmark.h>

#include "BusiestTown.h"

#include "app/Setup.h"
#include "content/TownNavigation.h"
#include "platform/ai/AIStateMachine.h"
#include "platform/ai/NavAgent.h"
#include "platform/ai/NavCrowd.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

constexpr float kDt = stomp::bench::kTownDt;

// `agents` pedestrians in all: the town's own and more like them on pavement points; with 0
// the town's own stand still, their machines and the crowd switched off.
struct BusiestTown : stomp::bench::BusiestTown {
  NavCrowd* crowd = nullptr;
  explicit BusiestTown(int agents) : stomp::bench::BusiestTown([agents](Runtime& rt) { addAgents(rt, agents); }) {
    crowd = rt->findComponent<NavCrowd>();
    if (!crowd) return;
    if (agents == 0) {
      for (AIStateMachine* m : rt->findComponents<AIStateMachine>()) m->setEnabled(false);
      crowd->setEnabled(false);
    }
    for (int i = 0; i < 60; ++i) rt->frame(kDt);
  }
  static void addAgents(Runtime& rt, int agents) {
    NavCrowd* crowd = rt.findComponent<NavCrowd>();
    if (!crowd) return;
    const int own = static_cast<int>(rt.findComponents<AIStateMachine>().size());
    for (int i = own; i < agents; ++i) {
      Vec3 at;
      if (!crowd->mesh()->randomPoint(rt.random(), kNavAreaGround, &at)) break;
      GameObject* ped = rt.createObject("Extra" + std::to_string(i));
      ped->setTag("male");
      ped->transform().setPosition(at + Vec3(0, 0.9f, 0));
      ped->addComponent<CapsuleCollider>(0.35f, 1.8f);
      auto* rb = ped->addComponent<Rigidbody>();
      rb->setMass(70.0f);
      rb->setFreezeRotation(true);
      addPedestrianAI(rt, ped, 1.6f);
    }
  }
};

void BM_BakeBusiestTown(benchmark::State& state) {
  BusiestTown town(36);
  if (!town.crowd) {
    state.SkipWithError("the town has no navigation surface");
    return;
  }
  const NavBakeInput input = collectStaticGeometry(*town.rt);
  for (auto _ : state) {
    auto mesh = NavMesh::bake(input);
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["obstacles"] = static_cast<double>(input.obstacles.size());
}
BENCHMARK(BM_BakeBusiestTown)->Iterations(5)->Unit(benchmark::kMillisecond);

// A whole frame, the dinosaur standing: physics, pedestrians, houses, HUD.
void BM_BusiestTownFrame(benchmark::State& state) {
  BusiestTown town(static_cast<int>(state.range(0)));
  if (!town.crowd) {
    state.SkipWithError("the town has no navigation surface");
    return;
  }
  for (auto _ : state) town.rt->frame(kDt);
  state.counters["agents"] = state.range(0) == 0 ? 0 : town.crowd->agentCount();
}
BENCHMARK(BM_BusiestTownFrame)->Arg(0)->Arg(36)->Arg(200)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The AI of one frame alone: a crowd step (the 60 fps frame's share of 50 Hz steps) and every
// state machine's evaluation.
void BM_TownAiPerFrame(benchmark::State& state) {
  BusiestTown town(static_cast<int>(state.range(0)));
  if (!town.crowd) {
    state.SkipWithError("the town has no navigation surface");
    return;
  }
  const auto machines = town.rt->findComponents<AIStateMachine>();
  for (auto _ : state) {
    town.crowd->step(kDt);
    for (AIStateMachine* m : machines) m->update();
    // The rest of the frame (physics moves the bodies) runs outside the timing.
    state.PauseTiming();
    town.rt->frame(kDt);
    state.ResumeTiming();
  }
  state.counters["agents"] = town.crowd->agentCount();
}
BENCHMARK(BM_TownAiPerFrame)->Arg(36)->Arg(200)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
