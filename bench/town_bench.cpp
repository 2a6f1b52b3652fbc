// One simulated frame of the busiest town ("Hra 5"): physics, pedestrians, houses, the player
// controller and the HUD; nothing is drawn. Each reports its heap allocations per frame.
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BusiestTown.h"
#include "app/Setup.h"
#include "platform/controls/Joystick.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

constexpr float kDt = stomp::bench::kTownDt;

// The busiest town with its object count and score as counters.
struct BusiestTown : stomp::bench::BusiestTown {
  void report(benchmark::State& state) const {
    state.counters["objects"] = static_cast<double>(rt->allObjects().size());
    state.counters["score"] = static_cast<double>(dino->konecnySkore + dino->aktualniSkore);
  }
};

// The dinosaur stands still: only the town's own life (pedestrians, cars, birds, the HUD).
void BM_IdleFrameInBusiestTown(benchmark::State& state) {
  BusiestTown town;
  if (!town.ok()) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  for (int i = 0; i < 60; ++i) town.rt->frame(kDt);  // buffers reach their working size
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) town.rt->frame(kDt);
  meter.report(state);
  town.report(state);
}
BENCHMARK(BM_IdleFrameInBusiestTown)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The dinosaur runs a wide circle through town at full speed, attacking every 1.5 s.
void BM_RampageFrameInBusiestTown(benchmark::State& state) {
  BusiestTown town;
  if (!town.ok()) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  town.stick->scriptInput(Vec2(0.35f, 1.0f));
  int frame = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    if (frame % 90 == 0) town.dino->attack();
    town.rt->frame(kDt);
    ++frame;
  }
  meter.report(state);
  town.report(state);
}
// 100 s of play: the whole rampage stays inside the 210 s game.
BENCHMARK(BM_RampageFrameInBusiestTown)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
