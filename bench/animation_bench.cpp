// 200 dinosaurs of 30 bones each, walking and running with blends between the two,
// advanced by one 60 Hz frame.
#include <benchmark/benchmark.h>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Clips.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// Builds 200 copies of one skeleton that share a single animator controller, then times how long
// it takes to advance them all. Each benchmark creates its own Herd before the timed loop, so
// building objects is not measured. Inside the loop, steer sets the gait first and the advance
// follows. One benchmark calls the animation system directly, the other runs a whole runtime frame
// around it.
constexpr int kSkeletons = 200;

// root, pelvis, 4 spine, 4 neck, head, jaw, 8 tail, two 3-bone legs, two 2-bone arms: 30.
GameObject* buildSkeleton(Runtime& rt, int index) {
  GameObject* obj = rt.createObject("dino" + std::to_string(index));
  GameObject* root = rt.createObject("root", rt.createObject("Rap", obj));
  rt.createObject("pelvis", root);
  GameObject* at = root;
  for (int i = 0; i < 4; ++i) at = rt.createObject("spine" + std::to_string(i), at);
  // Kept before the neck loop moves `at` further up, because both arms branch off the last spine
  // bone.
  GameObject* chest = at;
  for (int i = 0; i < 4; ++i) at = rt.createObject("neck" + std::to_string(i), at);
  rt.createObject("jaw", rt.createObject("head", at));
  at = root;
  for (int i = 0; i < 8; ++i) at = rt.createObject("tail" + std::to_string(i), at);
  for (const char* side : {"left leg", "right leg"}) {
    at = root;
    for (int i = 0; i < 3; ++i) at = rt.createObject(side + std::to_string(i), at);
  }
  for (const char* side : {"left arm", "right arm"}) {
    at = chest;
    for (int i = 0; i < 2; ++i) at = rt.createObject(side + std::to_string(i), at);
  }
  return obj;
}

std::shared_ptr<AnimatorController> makeController() {
  auto c = std::make_shared<AnimatorController>();
  c->addInt("State");
  c->addBool("Attack");
  auto& l = c->layer(0);
  const int idle = l.addState("Rap|StandA", 2.0f, true, clips::idle());
  const int walk = l.addState("Rap|Walk", 1.0f, true, clips::walk());
  const int run = l.addState("Rap|Run", 0.6f, true, clips::run());
  const int atk = l.addState("Rap|RunAttackA", 0.8f, false, clips::headOver(clips::run(), clips::attack()));
  // No transition leads back to idle, so once State becomes 1 a skeleton moves between the other
  // states only.
  l.addTransition(idle, walk).when("State", Cond::Equals, 1).blend(0.25f);
  l.addTransition(walk, run).when("State", Cond::Equals, 2).blend(0.25f);
  l.addTransition(run, walk).when("State", Cond::Equals, 1).blend(0.25f);
  l.addTransition(atk, run).exitAt(0.9f).blend(0.2f);
  l.addAnyStateTransition(atk).when("Attack", Cond::If).blend(0.1f);
  c->finish();
  return c;
}

// rt must stay declared above sys: members are initialised in declaration order, and sys is
// created from rt.
struct Herd {
  Runtime rt;
  AnimationSystem* sys = rt.addSystem<AnimationSystem>();
  std::vector<Animator*> animators;
  int frame = 0;
  Herd() {
    auto ctrl = makeController();
    for (int i = 0; i < kSkeletons; ++i) {
      GameObject* obj = buildSkeleton(rt, i);
      auto* a = obj->addComponent<Animator>(ctrl);
      // The body plan is read from the object's transform, so the whole bone tree has to exist by
      // this point.
      a->setBodyPlan(BodyPlan::discover(obj->transform()));
      a->setInteger("State", 1);
      animators.push_back(a);
    }
  }
  // Every half second the herd switches gait, so about half the frames blend two poses.
  void steer() {
    if (++frame % 30 != 0) return;
    // Call 30 gives 30 / 30 = 1, odd, so State becomes 2 (run); call 60 gives 2, even, so it
    // returns to 1 (walk). A 0.25 s blend covers 15 of the 30 frames between switches.
    const int state = (frame / 30) % 2 ? 2 : 1;
    for (Animator* a : animators) a->setInteger("State", state);
  }
};

void BM_AnimateSkeletons(benchmark::State& state) {
  Herd herd;
  const float dt = 1.0f / 60.0f;
  for (auto _ : state) {
    herd.steer();
    herd.sys->animate(herd.rt, dt);
  }
  // One rig's size stands for all, since every skeleton comes from the same builder.
  state.counters["bones"] = static_cast<double>(kSkeletons * herd.animators[0]->rig().size());
}
BENCHMARK(BM_AnimateSkeletons)->Unit(benchmark::kMillisecond);

void BM_RuntimeFrameWithSkeletons(benchmark::State& state) {
  Herd herd;
  for (auto _ : state) {
    herd.steer();
    herd.rt.frame(1.0f / 60.0f);
  }
}
BENCHMARK(BM_RuntimeFrameWithSkeletons)->Unit(benchmark::kMillisecond);

}  // namespace
