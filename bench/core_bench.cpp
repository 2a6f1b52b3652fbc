// One frame of the runtime under load: many per-frame components, many pending delayed calls.
#include <benchmark/benchmark.h>

#include <string_view>

#include "AllocCounter.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

class Spinner : public Component {
  STOMP_COMPONENT(Spinner)
 public:
  static void registerOperations(OperationBuilder<Spinner>& ops) {
    ops.add("tick", &Spinner::tick).add("tickAndScheduleAgain", &Spinner::tickAndScheduleAgain);
  }
  void update() override { angle += 90.0f * runtime().time().deltaTime; }
  void tick() { ++ticks; }
  void tickAndScheduleAgain() {
    ++ticks;
    invoke("tickAndScheduleAgain", 0.1f);
  }
  float angle = 0.0f;
  int ticks = 0;
};

// The floor for the frame below: the same components' update called from a plain loop of
// virtual calls, with no runtime in between.
void BM_BareLoopOfVirtualUpdates(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  std::vector<Component*> all;
  for (int i = 0; i < n; ++i) all.push_back(rt.createObject("o")->addComponent<Spinner>());
  rt.frame(1.0f / 60.0f);
  for (auto _ : state) {
    for (Component* c : all) c->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareLoopOfVirtualUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPerFrameComponents(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) rt.createObject("o")->addComponent<Spinner>();
  rt.frame(1.0f / 60.0f);
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) rt.frame(1.0f / 60.0f);
  meter.report(state);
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
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) rt.frame(1.0f / 60.0f);
  meter.report(state);
  state.counters["pending"] = static_cast<double>(rt.scheduler().size());
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Delayed calls that schedule the next one from inside the call, as the game's timers do:
// 1,000 components, each firing every 0.1 s, so about 170 fire and reschedule per frame.
void BM_FrameWithSelfSchedulingDelayedCalls(benchmark::State& state) {
  Runtime rt;
  const int n = static_cast<int>(state.range(0));
  std::vector<Spinner*> all;
  for (int i = 0; i < n; ++i) {
    auto* s = rt.createObject("o")->addComponent<Spinner>();
    s->setEnabled(false);
    s->invoke("tickAndScheduleAgain", 0.1f * static_cast<float>(i) / static_cast<float>(n));
    all.push_back(s);
  }
  for (int i = 0; i < 60; ++i) rt.frame(1.0f / 60.0f);
  long long before = 0;
  for (Spinner* s : all) before += s->ticks;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) rt.frame(1.0f / 60.0f);
  meter.report(state);
  long long after = 0;
  for (Spinner* s : all) after += s->ticks;
  state.counters["fired_per_iter"] = static_cast<double>(after - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithSelfSchedulingDelayedCalls)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Scheduling cost against the number pending (a heap: O(log n)), held steady: each iteration
// schedules one call behind all the others and fires the earliest.
void scheduleAndFire(benchmark::State& state, std::string_view op) {
  Scheduler s;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) s.schedule(static_cast<uint64_t>(i % 1000), op, static_cast<double>(i), 0.0f);
  double now = 0.0;
  Scheduler::Due due;
  long long fired = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    s.schedule(static_cast<uint64_t>(fired % 1000), op, now + n, 0.0f);
    fired += s.popDue(now, due) ? 1 : 0;
    now += 1.0;
  }
  meter.report(state);
  if (fired != state.iterations()) state.SkipWithError("a call did not fire on time");
  state.counters["pending"] = static_cast<double>(s.size());
}
void BM_ScheduleAndFireDelayedCall(benchmark::State& state) { scheduleAndFire(state, "tick"); }
BENCHMARK(BM_ScheduleAndFireDelayedCall)->Arg(1000)->Arg(10000)->Arg(100000);
// A name past the small-string buffer, as many of the game's operations are.
void BM_ScheduleAndFireDelayedCallWithALongName(benchmark::State& state) {
  scheduleAndFire(state, "PridatScoreDomyPozdeji");
}
BENCHMARK(BM_ScheduleAndFireDelayedCallWithALongName)->Arg(10000);

// The same with cancelling: each iteration schedules one call and cancels the earliest, whose
// heap entry is dropped when it reaches the top.
void BM_ScheduleAndCancelDelayedCall(benchmark::State& state) {
  Scheduler s;
  const int n = static_cast<int>(state.range(0));
  // One call per owner, so cancelling an owner's call cancels exactly that one.
  for (int i = 0; i < n; ++i) s.schedule(static_cast<uint64_t>(i), "tick", static_cast<double>(i), 0.0f);
  uint64_t next = static_cast<uint64_t>(n);
  uint64_t oldest = 0;
  double now = 0.0;
  Scheduler::Due due;
  long long fired = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    s.schedule(next++, "tick", now + n, 0.0f);
    s.cancel(oldest++, "tick");
    fired += s.popDue(now, due) ? 1 : 0;
    now += 1.0;
  }
  meter.report(state);
  if (fired != 0) state.SkipWithError("a cancelled call fired");
  state.counters["pending"] = static_cast<double>(s.size());
}
BENCHMARK(BM_ScheduleAndCancelDelayedCall)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
