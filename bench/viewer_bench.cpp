// The creature viewer in one headless frame: all 26 species animating (half of them walking),
// the camera following the shown one and its panel drawn; beside it the same scene with every
// animator and creature switched off, so the ratio is what animating the 26 costs.
#include <benchmark/benchmark.h>

#include "app/Setup.h"
#include "content/Content.h"
#include "creatures/cam_cs.h"
#include "platform/animation/Animator.h"
#include "platform/input/Input.h"
#include "platform/store/PrefsStore.h"

using namespace stomp;

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Viewer {
  PrefsStore store;
  std::unique_ptr<Runtime> rt;
  std::unique_ptr<GameServices> services;
  explicit Viewer(bool animated) {
    rt = std::make_unique<Runtime>(&store);
    Options o;
    o.headless = true;
    o.viewer = true;
    services = std::make_unique<GameServices>(*rt, o, "/nonexistent", nullptr);
    services->start();
    rt->input().setMousePosition(Vec2(2, 300));  // the panel shown
    int i = 0;
    for (Creature* c : rt->findComponents<Creature>()) {
      c->AI = true;
      if (Animator* a = c->gameObject().getComponent<Animator>()) {
        a->setInteger("State", i++ % 2);
        if (!animated) a->setEnabled(false);
      }
      if (!animated) c->setEnabled(false);
    }
    for (int f = 0; f < 120; ++f) rt->frame(kDt);
  }
};

void run(benchmark::State& state, bool animated) {
  Viewer v(animated);
  if (!v.rt->findComponent<cam_cs>()) {
    state.SkipWithError("no viewer camera");
    return;
  }
  for (auto _ : state) v.rt->frame(kDt);
  state.counters["creatures"] = static_cast<double>(v.rt->findComponents<Creature>().size());
}

void BM_ViewerFrameAll26Animating(benchmark::State& state) { run(state, true); }
void BM_ViewerFrameStill(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_ViewerFrameAll26Animating)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewerFrameStill)->Iterations(2000)->Unit(benchmark::kMicrosecond);
