// One frame of the runtime under load: many per-frame components, many pending delayed calls.
#include <benchmark/benchmark.h>

#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

class Spinner : public Component {
  STOMP_COMPONENT(Spinner)
 public:
  static void registerOperations(OperationBuilder<Spinner>& ops) { ops.add("tick", &Spinner::tick); }
  void update() override { angle += 90.0f * runtime().time().deltaTime; }
  void tick() { ++ticks; }
  float angle = 0.0f;
  int ticks = 0;
};

void BM_FrameWithPerFrameComponents(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) rt.createObject("o")->addComponent<Spinner>();
  rt.frame(1.0f / 60.0f);
  for (auto _ : state) rt.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithPerFrameComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 calls pending far in the future: a frame must not touch them.
void BM_FrameWithPendingDelayedCalls(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  std::vector<Spinner*> owners;
  for (int i = 0; i < 100; ++i) {
    auto* s = rt.createObject("o")->addComponent<Spinner>();
    s->setEnabled(false);
    owners.push_back(s);
  }
  for (int i = 0; i < n; ++i) owners[static_cast<size_t>(i % 100)]->invoke("tick", 1.0e7f + static_cast<float>(i));
  rt.frame(1.0f / 60.0f);
  for (auto _ : state) rt.frame(1.0f / 60.0f);
  state.counters["pending"] = static_cast<double>(rt.scheduler().size());
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Scheduling cost against the number already pending (a heap: O(log n)).
void BM_ScheduleDelayedCall(benchmark::State& state) {
  Runtime rt;
  auto* s = rt.createObject("o")->addComponent<Spinner>();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) rt.scheduler().schedule(static_cast<uint64_t>(i + 100000), "tick", 1e6 + i, 0.0f);
  float delay = 1.0f;
  for (auto _ : state) {
    s->invoke("tick", delay);
    delay += 0.001f;
  }
}
BENCHMARK(BM_ScheduleDelayedCall)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
