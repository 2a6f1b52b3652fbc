// The busiest town ("Hra 5") loaded once, twice and four times into one runtime, the copies
// side by side 1.5 km apart, the dinosaur idle: how a frame grows with the content. A runtime
// whose searches, sync and culling only touch what moves or what is asked for grows about
// linearly; one that walks every object each time grows faster.
//   build/scale_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <algorithm>

#include "AllocCounter.h"
#include "BusiestTown.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

constexpr float kDt = stomp::bench::kTownDt;
constexpr float kApart = 1500.0f;

// Each extra copy is loaded additively and its top-level objects moved aside before it ever
// runs a frame, so no copy touches another.
void addCopies(Runtime& rt, int copies) {
  for (int k = 1; k < copies; ++k) {
    std::vector<GameObject*> before = rt.allObjects();
    std::sort(before.begin(), before.end());
    rt.loadScene(6, LoadMode::Additive);
    for (GameObject* o : rt.allObjects())
      if (!o->parent() && !std::binary_search(before.begin(), before.end(), o))
        o->transform().setPosition(o->transform().position() + Vec3(kApart * static_cast<float>(k), 0.0f, 0.0f));
  }
}

// Arg: the number of copies of the town.
void BM_BusiestTownCopies(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  stomp::bench::BusiestTown town([copies](Runtime& rt) { addCopies(rt, copies); });
  if (!town.ok()) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  for (int i = 0; i < 60; ++i) town.rt->frame(kDt);
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) town.rt->frame(kDt);
  meter.report(state);
  state.counters["objects"] = static_cast<double>(town.rt->allObjects().size());
}
BENCHMARK(BM_BusiestTownCopies)->Arg(1)->Arg(2)->Arg(4)->Iterations(1500)->Unit(benchmark::kMicrosecond);

}  // namespace
