// One simulated frame of the busiest town ("Hra 5") while the dinosaur rampages: physics,
// pedestrians, houses, the player controller and the HUD; nothing is drawn.
#include <benchmark/benchmark.h>

#include "app/Setup.h"
#include "platform/controls/Joystick.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

void BM_RampageFrameInBusiestTown(benchmark::State& state) {
  PrefsStore store;
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 16);
  Runtime rt(&store);
  Options o;
  o.headless = true;
  GameServices services(rt, o, "/nonexistent", nullptr);
  rt.loadScene(6);  // "Hra 5"
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 6 * 60; ++i) rt.frame(dt);  // loading screen and countdown
  auto* stick = rt.findComponent<Joystick>();
  auto* dino = rt.findComponent<kozaskript>();
  if (!stick || !dino) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  stick->scriptInput(Vec2(0.35f, 1.0f));  // full speed on a wide circle through town
  int frame = 0;
  for (auto _ : state) {
    if (frame % 90 == 0) dino->attack();
    rt.frame(dt);
    ++frame;
  }
  state.counters["objects"] = static_cast<double>(rt.allObjects().size());
  state.counters["score"] = static_cast<double>(dino->konecnySkore + dino->aktualniSkore);
}
// 100 s of play: the whole rampage stays inside the 210 s game.
BENCHMARK(BM_RampageFrameInBusiestTown)->Iterations(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
