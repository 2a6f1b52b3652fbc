// The busiest town ("Hra 5") with and without what makes it live (traffic, the tail and
// reveal colliders, detail switching, reveal triggers, flocks, scrolling water), measured
// side by side in one run; and the draw batches of the main camera with and without static
// batching of the ground, edges and roads.
#include <benchmark/benchmark.h>

#include "BusiestTown.h"

#include "app/Setup.h"
#include "content/TownLife.h"
#include "platform/controls/Joystick.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

constexpr float kDt = stomp::bench::kTownDt;

// The busiest town, its life switches set on its runtime before it is built.
struct Town : stomp::bench::BusiestTown {
  Town(bool life, bool batching)
      : BusiestTown({}, [=](Runtime& r) { townLifeSwitches(r) = TownLifeSwitches{life, batching}; }) {}
  int batches() {
    GameObject* cam = rt->findWithTag("MainCamera");
    RenderSystem* render = rt->system<RenderSystem>();
    if (!cam || !render || !cam->getComponent<Camera>()) return -1;
    return static_cast<int>(render->collect(*rt, *cam->getComponent<Camera>(), Vec2(1280, 720)).size());
  }
};

// Arg 0: the town as it was (no life, no batching); 1: the living town. The dinosaur runs a
// wide circle at full speed, attacking every 1.5 s, as in the town benchmark.
void BM_BusiestTownFrame(benchmark::State& state) {
  const bool living = state.range(0) != 0;
  Town town(living, living);
  if (!town.stick || !town.dino) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  town.stick->scriptInput(Vec2(0.35f, 1.0f));
  int frame = 0;
  for (auto _ : state) {
    if (frame % 90 == 0) town.dino->attack();
    town.rt->frame(kDt);
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(town.rt->allObjects().size());
  state.counters["batches"] = town.batches();
}
BENCHMARK(BM_BusiestTownFrame)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Arg 0: the living town without static batching; 1: with it. Times the culling pass of the
// main camera and reports the batches it yields.
void BM_BusiestTownBatches(benchmark::State& state) {
  Town town(true, state.range(0) != 0);
  int batches = 0;
  for (auto _ : state) benchmark::DoNotOptimize(batches = town.batches());
  state.counters["batches"] = batches;
}
BENCHMARK(BM_BusiestTownBatches)->Arg(0)->Arg(1)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
