// Creatures in one headless frame: 64 of them animating, posing and following the ground; and
// the busiest town's rampage frame with the player's dinosaur animated, beside the same frame
// with its animator and creature switched off (the rigid body that used to glide).
#include <benchmark/benchmark.h>

#include "AllocCounter.h"
#include "BusiestTown.h"
#include "app/Setup.h"
#include "content/SpeciesModels.h"
#include "creatures/CreatureClasses.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/controls/Joystick.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Half carnotaurs and half raptors on a field, walking, running or standing by turns.
void BM_SixtyFourCreaturesFrame(benchmark::State& state) {
  Runtime rt;
  rt.addSystem<PhysicsSystem>();
  rt.addSystem<AnimationSystem>();
  GameObject* ground = rt.createObject("Ground");
  ground->setLayer(8);
  ground->transform().setPosition(Vec3(0, -0.5f, 0));
  ground->addComponent<BoxCollider>(Vec3(1000, 1, 1000));
  std::vector<Creature*> all;
  for (int i = 0; i < 64; ++i) {
    CreatureOptions o;
    o.ai = true;
    Creature* c = buildCreature(rt, nullptr, *species::byClass(i % 2 ? "rap_cs" : "carn_cs"), o);
    c->transform().setPosition(Vec3(static_cast<float>(i % 8) * 12.0f, 0, static_cast<float>(i / 8) * 12.0f));
    c->ang = i % 3 == 0 ? 1.0f : 0.0f;
    all.push_back(c);
  }
  auto gait = [&](int frame) {
    for (size_t i = 0; i < all.size(); ++i) {
      const int phase = static_cast<int>((static_cast<size_t>(frame) / 120 + i) % 3);
      all[i]->gameObject().getComponent<Animator>()->setInteger("State", phase == 0 ? 0 : phase == 1 ? 1 : species::runCode(all[i]->row().scheme));
    }
  };
  for (int f = 0; f < 120; ++f) {
    if (f % 120 == 0) gait(f);
    rt.frame(kDt);
  }
  int frame = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    if (frame % 120 == 0) gait(frame);
    rt.frame(kDt);
    ++frame;
  }
  meter.report(state);
}
BENCHMARK(BM_SixtyFourCreaturesFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A single-player game in "Hra 5" past the countdown, the dinosaur running a circle and
// attacking every 1.5 s; `animated` false switches its animator and creature off.
void rampage(benchmark::State& state, bool animated) {
  stomp::bench::BusiestTown town;
  if (!town.ok()) {
    state.SkipWithError("the town did not start a single-player game");
    return;
  }
  kozaskript* dino = town.dino;
  if (!animated) {
    for (auto* a : dino->gameObject().getComponentsInChildren<Animator>()) a->setEnabled(false);
    for (auto* c : dino->gameObject().getComponentsInChildren<Creature>()) c->setEnabled(false);
  }
  town.stick->scriptInput(Vec2(0.35f, 1.0f));
  int frame = 0;
  const stomp::bench::AllocationMeter meter;
  for (auto _ : state) {
    if (frame % 90 == 0) dino->attack();
    town.rt->frame(kDt);
    ++frame;
  }
  meter.report(state);
}
void BM_RampageFrameRigidPlayer(benchmark::State& state) { rampage(state, false); }
void BM_RampageFrameAnimatedPlayer(benchmark::State& state) { rampage(state, true); }
BENCHMARK(BM_RampageFrameRigidPlayer)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RampageFrameAnimatedPlayer)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
