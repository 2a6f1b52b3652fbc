/*
 * The animator is tested from controller set-up to the final bone rotations, on a small biped
 * built from plain game objects. Most tests follow one path: fill the fixture's controller with
 * parameters, states and transitions, call attach, change parameters, step frames of 0.1 seconds,
 * then read the state info or the bones. That order matters, as attach hands the controller to the
 * Animator and binds it to the discovered bones. The last tests cover body plan discovery, rig
 * binding and the clip generators, partly without an animator.
 */
#include "platform/animation/Animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/animation/AnimationSystem.h"
#include "platform/animation/Clips.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// A round step keeps the sums easy: a state of length 1 at normal speed advances its normalized
// time by 0.1 per frame.
constexpr float kDt = 0.1f;

float angleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negative describe the same rotation, hence the absolute value. Capping at
  // 1 keeps rounding errors from making acos return NaN.
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

// A small biped: Carn/root with a spine, neck, head, jaw, tail and two two-bone legs.
struct Model {
  GameObject* obj;
  explicit Model(Runtime& rt) {
    obj = rt.createObject("dino");
    GameObject* carn = rt.createObject("Carn", obj);
    GameObject* root = rt.createObject("root", carn);
    // The height of 1 equals the two leg segments of 0.5 below it.
    root->transform().setLocalPosition(Vec3(0, 1, 0));
    GameObject* s0 = rt.createObject("spine0", root);
    GameObject* s1 = rt.createObject("spine1", s0);
    GameObject* n0 = rt.createObject("neck0", s1);
    GameObject* head = rt.createObject("head", n0);
    rt.createObject("jaw", head);
    GameObject* t0 = rt.createObject("tail0", root);
    rt.createObject("tail1", t0);
    for (const char* side : {"left leg", "right leg"}) {
      GameObject* l0 = rt.createObject(std::string(side) + "0", root);
      GameObject* l1 = rt.createObject(std::string(side) + "1", l0);
      l1->transform().setLocalPosition(Vec3(0, -0.5f, 0));
      rt.createObject(std::string(side) + "2", l1)->transform().setLocalPosition(Vec3(0, -0.5f, 0));
    }
  }
  Transform& bone(std::string_view path) {
    Transform* t = obj->transform().find(path);
    if (!t) {
      ADD_FAILURE() << "the test model has no bone " << path;
      // The function returns a reference and ADD_FAILURE does not stop the test, so without the
      // abort a null pointer would be dereferenced.
      std::abort();
    }
    return *t;
  }
};

// Head bent forward by a fixed 40 degrees, so blends are easy to measure.
ClipGenerator nod() {
  // The phase is ignored, so the pose is the same at any time and a measured angle depends on the
  // blend weight alone.
  return [](const BodyRig& r, float, Pose& p) {
    for (int i : r.chain(BoneRole::Head)) p.rotation[static_cast<size_t>(i)] = angleAxis(40.0f, Vec3(1, 0, 0));
  };
}

struct Fixture {
  Runtime rt;
  AnimationSystem* sys = rt.addSystem<AnimationSystem>();
  // The model is created inside rt, so rt has to be declared, and thereby constructed, before it.
  Model model{rt};
  std::shared_ptr<AnimatorController> ctrl = std::make_shared<AnimatorController>();
  Animator* anim = nullptr;

  // Call this after the controller has been filled, and before anything that uses anim, which is
  // null until then.
  void attach() {
    anim = model.obj->addComponent<Animator>(ctrl);
    anim->setBodyPlan(BodyPlan::discover(model.obj->transform()));
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) rt.frame(kDt);
  }
};

}  // namespace

TEST(Animator, TransitionOnAParameterBlendsIntoTheNextStateWithItsOwnTimes) {
  Fixture f;
  f.ctrl->addInt("State");
  auto& l = f.ctrl->layer(0);
  const int idle = l.addState("Carn|Stand1A", 2.0f, true, clips::idle());
  const int walk = l.addState("Carn|Walk", 1.0f, true, clips::walk());
  l.addTransition(idle, walk).when("State", Cond::Equals, 1).blend(0.5f);
  f.attach();

  f.run(5);
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Carn|Stand1A"));
  // Five frames are 0.5 seconds of a 2 second state, which gives 0.25.
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 0.25f, 1e-4f);
  EXPECT_FALSE(f.anim->isInTransition());
  EXPECT_FALSE(f.anim->nextStateInfo().valid());

  f.anim->setInteger("State", 1);
  f.run(2);
  ASSERT_TRUE(f.anim->isInTransition());
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Carn|Stand1A"));
  // During the blend both states keep their own clocks. The old one stands at 0.7 / 2 = 0.35, the
  // new one at 0.2 / 1 = 0.2, and the blend itself at 0.2 / 0.5 = 0.4. The frame that fires the
  // transition already counts towards the new state.
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 0.35f, 1e-4f);
  const AnimatorStateInfo next = f.anim->nextStateInfo();
  EXPECT_TRUE(next.isName("Carn|Walk"));
  EXPECT_EQ(next.nameHash, animatorHash("Carn|Walk"));
  EXPECT_NEAR(next.normalizedTime, 0.2f, 1e-4f);
  EXPECT_NEAR(f.anim->transitionInfo().normalizedTime, 0.4f, 1e-4f);

  f.run(3);
  EXPECT_FALSE(f.anim->isInTransition());
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Carn|Walk"));
  // The new state keeps the time it gathered during the blend, 0.5 after five frames, and does not
  // restart when it becomes current.
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 0.5f, 1e-4f);
  EXPECT_EQ(f.anim->transitionInfo().normalizedTime, 0.0f);
}

TEST(Animator, ConditionsMustAllHoldForATransitionToFire) {
  Fixture f;
  f.ctrl->addInt("State");
  f.ctrl->addBool("Attack");
  f.ctrl->addFloat("Speed");
  auto& l = f.ctrl->layer(0);
  const int a = l.addState("A");
  const int b = l.addState("B");
  l.addTransition(a, b).when("State", Cond::Greater, 1).when("Attack", Cond::If).when("Speed", Cond::Less, 0.5f).blend(0);
  f.attach();

  struct Case { int state; bool attack; float speed; bool fires; };
  // The first case meets all three conditions, and each of the others breaks exactly one. State 1
  // and speed 0.5 sit on the limits, which shows that Greater and Less are strict.
  const Case cases[] = {{2, true, 0.0f, true}, {1, true, 0.0f, false}, {2, false, 0.0f, false}, {2, true, 0.5f, false}};
  for (const Case& c : cases) {
    // The firing case ends in B, so every case has to be put back into A first. A blend of zero
    // completes the switch within the one frame.
    f.anim->play("A");
    f.anim->setInteger("State", c.state);
    f.anim->setBool("Attack", c.attack);
    f.anim->setFloat("Speed", c.speed);
    f.run(1);
    EXPECT_EQ(f.anim->currentStateInfo().isName("B"), c.fires) << c.state << " " << c.attack << " " << c.speed;
  }
}

TEST(Animator, ExitTimeHoldsAConditionalTransitionUntilTheTailOfTheCycle) {
  Fixture f;
  f.ctrl->addInt("State", 1);
  auto& l = f.ctrl->layer(0);
  const int walk = l.addState("Carn|Walk", 1.0f, true);
  const int stand = l.addState("Carn|Stand1A", 1.0f, true);
  // Exit time is compared with the position inside the current cycle, not with the total. At 1.6
  // the fraction is 0.6, below 0.75, so the state holds; at 1.7 it still holds, and at 1.8 it
  // fires.
  l.addTransition(walk, stand).when("State", Cond::Equals, 0).exitAt(0.75f).blend(0.0f);
  f.attach();

  f.run(12);  // 1.2: second cycle
  f.anim->setInteger("State", 0);
  f.run(4);  // 1.6: below 0.75 of this cycle, still walking
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Carn|Walk"));
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 1.6f, 1e-4f);
  f.run(2);  // the frame that reaches 1.8 fires
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Carn|Stand1A"));
}

TEST(Animator, ExitTimeWithoutConditionsLeavesAOneShotStateWhenItEnds) {
  Fixture f;
  auto& l = f.ctrl->layer(0);
  // With a length of 0.5 each frame adds 0.2, so four frames give 0.8 and the fifth steps over the
  // exit time of 0.9 without landing on it.
  const int atk = l.addState("Rap|AttackA", 0.5f, false, clips::attack());
  const int stand = l.addState("Rap|StandA", 1.0f, true, clips::idle());
  l.addTransition(atk, stand).exitAt(0.9f).blend(0.2f);
  f.attach();

  f.run(4);  // 0.8
  EXPECT_FALSE(f.anim->isInTransition());
  f.run(1);  // 1.0 crosses 0.9
  EXPECT_TRUE(f.anim->isInTransition());
  EXPECT_TRUE(f.anim->nextStateInfo().isName("Rap|StandA"));
  // The blend of 0.2 seconds is over after two more frames.
  f.run(2);
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Rap|StandA"));
}

TEST(Animator, AnyStateTransitionLeavesEveryStateButDoesNotRestartItself) {
  Fixture f;
  f.ctrl->addInt("State");
  f.ctrl->addBool("Dead");
  auto& l = f.ctrl->layer(0);
  const int idle = l.addState("Idle");
  const int walk = l.addState("Walk");
  const int die = l.addState("Die", 1.0f, false, clips::die());
  l.addTransition(idle, walk).when("State", Cond::Equals, 1).blend(0.0f);
  l.addAnyStateTransition(die).when("Dead", Cond::If).blend(0.0f);
  f.attach();

  // The transition is tried from both ordinary states, and Dead is cleared first so that the next
  // round does not go straight back to Die.
  for (int from : {idle, walk}) {
    f.anim->play(from == idle ? "Idle" : "Walk");
    f.anim->setBool("Dead", false);
    f.run(1);
    EXPECT_FALSE(f.anim->currentStateInfo().isName("Die"));
    f.anim->setBool("Dead", true);
    f.run(1);
    EXPECT_TRUE(f.anim->currentStateInfo().isName("Die"));
  }
  f.run(14);  // Dead stays set: Die keeps running, past its end
  EXPECT_TRUE(f.anim->currentStateInfo().isName("Die"));
  // One frame to enter and 14 more make 1.5. If Die restarted while Dead stays set, the time would
  // never get this far. It also shows that a state that does not loop keeps counting past 1.
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 1.5f, 1e-3f);
}

TEST(Animator, ATriggerIsUsedUpByTheTransitionItFires) {
  Fixture f;
  f.ctrl->addTrigger("Hit");
  auto& l = f.ctrl->layer(0);
  const int a = l.addState("A");
  const int b = l.addState("B");
  l.addTransition(a, b).when("Hit", Cond::If).blend(0.0f);
  l.addTransition(b, a).when("Hit", Cond::If).blend(0.0f);
  f.attach();

  f.anim->setTrigger("Hit");
  f.run(3);
  EXPECT_TRUE(f.anim->currentStateInfo().isName("B"));  // it fired once, not back and forth
}

TEST(Animator, PlaybackSpeedScalesNormalizedTimeAndLoopsCountCycles) {
  struct Case { float animatorSpeed; float stateSpeed; float length; float expected; };
  // The expected value is one second times both speeds, divided by the length. The third case
  // gives 1 * 2 * 1 / 0.5 = 4 cycles, the fourth 1 * 1 * 0.5 / 2 = 0.25, and an animator speed of
  // 0 freezes time.
  const Case cases[] = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.75f, 1.0f, 1.0f, 0.75f}, {2.0f, 1.0f, 0.5f, 4.0f},
                        {1.0f, 0.5f, 2.0f, 0.25f}, {0.0f, 1.0f, 1.0f, 0.0f}};
  for (const Case& c : cases) {
    Fixture f;
    f.ctrl->layer(0).addState("S", c.length, true, clips::walk(), {}, c.stateSpeed);
    f.attach();
    f.anim->setSpeed(c.animatorSpeed);
    f.run(10);
    EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, c.expected, 1e-3f) << c.animatorSpeed << " " << c.length;
    EXPECT_FLOAT_EQ(f.anim->speed(), c.animatorSpeed);
  }
}

TEST(Animator, StateInfoCarriesTagLengthAndLoop) {
  Fixture f;
  f.ctrl->layer(0).addState("Bird|Fly", 0.8f, false, clips::fly(), "NewAnim");
  f.attach();
  // The info is read before any frame has run, so the first state added must be current right
  // after attach.
  const AnimatorStateInfo s = f.anim->currentStateInfo();
  EXPECT_TRUE(s.isTag("NewAnim"));
  EXPECT_FALSE(s.isTag("Other"));
  EXPECT_EQ(s.tagHash, animatorHash("NewAnim"));
  EXPECT_FLOAT_EQ(s.length, 0.8f);
  EXPECT_FALSE(s.loop);
}

TEST(Animator, WalkSwingsTheLegsInOppositePhaseAndChangesOverTime) {
  Fixture f;
  f.ctrl->layer(0).addState("Walk", 1.0f, true, clips::walk());
  f.attach();
  const Quat rest = f.model.bone("Carn/root/left leg0").localRotation();
  f.run(2);  // phase 0.2
  const Quat l1 = f.model.bone("Carn/root/left leg0").localRotation();
  const Quat r1 = f.model.bone("Carn/root/right leg0").localRotation();
  EXPECT_GT(angleBetween(rest, l1), 5.0f);
  // Mirrored swing: the two hips point to opposite sides of rest.
  const Vec3 down(0, -1, 0);
  // A leg that swings forward turns the down vector to one sign of z and a leg that swings back to
  // the other, so opposite phases give a negative product.
  EXPECT_LT((l1 * down).z * (r1 * down).z, 0.0f);
  f.run(3);  // phase 0.5
  EXPECT_GT(angleBetween(l1, f.model.bone("Carn/root/left leg0").localRotation()), 5.0f);
  EXPECT_GT(angleBetween(kIdentityRotation, f.model.bone("Carn/root/tail0/tail1").localRotation()), 0.5f);
}

namespace {
// Bends the spine after animation, as the creature posing does.
class Bender : public Component {
  STOMP_COMPONENT(Bender)
 public:
  Transform* bone = nullptr;
  std::vector<std::string>* journal = nullptr;
  // The negative start value cannot be a measured angle, so it would reveal that the callback
  // never ran.
  float angleSeenInMove = -1.0f;
  void update() override { journal->push_back("update"); }
  void onAnimatorMove() override {
    journal->push_back("move");
    angleSeenInMove = angleBetween(kIdentityRotation, bone->localRotation());
  }
  void lateUpdate() override {
    journal->push_back("late");
    // The bend is applied on top of whatever rotation the bone has. It stays at 10 degrees only
    // because the animator writes a fresh pose each frame; otherwise six frames would add up.
    bone->setLocalRotation(bone->localRotation() * angleAxis(10.0f, Vec3(0, 1, 0)));
  }
};
}  // namespace

TEST(Animator, PoseStartsFromRestEachFrameSoAfterAnimationBendsDoNotPileUp) {
  Fixture f;
  f.ctrl->layer(0).addState("Hold", 1.0f, true, nod());
  f.attach();
  std::vector<std::string> journal;
  auto* b = f.model.obj->addComponent<Bender>();
  b->bone = &f.model.bone("Carn/root/spine0/spine1/neck0/head");
  b->journal = &journal;
  f.run(6);
  // The nod and the bend turn about different axes, so the expected angle is computed from the
  // combined rotation, about 41.2 degrees, and is not the plain sum of 50.
  EXPECT_NEAR(angleBetween(kIdentityRotation, b->bone->localRotation()),
              angleBetween(kIdentityRotation, angleAxis(40.0f, Vec3(1, 0, 0)) * angleAxis(10.0f, Vec3(0, 1, 0))), 0.05f);
  EXPECT_NEAR(b->angleSeenInMove, 40.0f, 0.05f);  // motion callback sees the fresh pose
  // The last three entries are one full frame: update, then the animator with its motion callback,
  // then lateUpdate. Code that adjusts bones belongs in the last step, where the fresh pose is
  // already in place.
  const std::vector<std::string> oneFrame(journal.end() - 3, journal.end());
  EXPECT_EQ(oneFrame, (std::vector<std::string>{"update", "move", "late"}));
}

TEST(Animator, CrossFadeBlendsThePosesByTheTransitionWeight) {
  Fixture f;
  f.ctrl->addBool("Nod");
  auto& l = f.ctrl->layer(0);
  const int still = l.addState("Still", 1.0f, true, clips::rest());
  const int nodding = l.addState("Nod", 1.0f, true, nod());
  l.addTransition(still, nodding).when("Nod", Cond::If).blend(0.4f);
  f.attach();
  Transform& head = f.model.bone("Carn/root/spine0/spine1/neck0/head");
  f.anim->setBool("Nod", true);
  f.run(2);  // half way through the blend
  // Two frames of 0.1 are half of the 0.4 second blend, so the head should be bent by half of 40
  // degrees.
  EXPECT_NEAR(f.anim->transitionInfo().normalizedTime, 0.5f, 1e-4f);
  EXPECT_NEAR(angleBetween(kIdentityRotation, head.localRotation()), 20.0f, 0.2f);
  f.run(2);
  EXPECT_NEAR(angleBetween(kIdentityRotation, head.localRotation()), 40.0f, 0.05f);
}

TEST(Animator, PlayAndCrossFadeJumpOrBlendToANamedState) {
  Fixture f;
  auto& l = f.ctrl->layer(0);
  l.addState("A_idle");
  l.addState("A_eat", 2.0f, true, clips::eat());
  f.attach();
  f.run(3);
  f.anim->play("A_eat");
  // play takes effect at once, without a frame, and starts the state at time 0.
  EXPECT_TRUE(f.anim->currentStateInfo().isName("A_eat"));
  EXPECT_EQ(f.anim->currentStateInfo().normalizedTime, 0.0f);
  f.anim->crossFade("A_idle", 0.3f);
  f.run(1);
  EXPECT_TRUE(f.anim->isInTransition());
  EXPECT_TRUE(f.anim->nextStateInfo().isName("A_idle"));
  // One frame plus these three is more than the 0.3 second fade needs.
  f.run(3);
  EXPECT_TRUE(f.anim->currentStateInfo().isName("A_idle"));

  LogCapture log;
  f.anim->play("Nope");
  // An unknown name is logged and leaves the current state alone.
  EXPECT_TRUE(f.anim->currentStateInfo().isName("A_idle"));
  EXPECT_TRUE(log.contains("no state 'Nope'"));
}

TEST(Animator, UnknownOrMistypedParametersAreLoggedOnceAndChangeNothing) {
  Fixture f;
  f.ctrl->addInt("State", 3);
  f.ctrl->layer(0).addState("S");
  f.attach();
  LogCapture log;
  f.anim->setInteger("Stat", 1);
  // The same wrong name is used twice on purpose, since only the first use may reach the log.
  f.anim->setInteger("Stat", 1);
  EXPECT_EQ(log.count("no parameter 'Stat'"), 1);
  f.anim->setBool("State", true);
  EXPECT_TRUE(log.contains("'State' is of type integer, not bool"));
  // A write of the wrong type is refused and not converted, so the default of 3 survives.
  EXPECT_EQ(f.anim->getInteger("State"), 3);
  EXPECT_FALSE(f.anim->getBool("Missing"));
  EXPECT_TRUE(f.anim->hasParameter("State"));
  EXPECT_FALSE(f.anim->hasParameter("Stat"));
}

TEST(AnimatorController, FinishDropsTransitionsThatCouldNeverWorkAndSaysWhy) {
  auto c = std::make_shared<AnimatorController>();
  auto& l = c->layer(0);
  const int a = l.addState("A");
  // Normalized time is elapsed time divided by length, so a length of 0 cannot be used. finish
  // reports it and replaces it with 1.
  const int b = l.addState("B", 0.0f);
  l.addTransition(a, b).when("Ghost", Cond::If);
  l.addTransition(a, b);  // no condition, no exit time
  LogCapture log;
  // finish returns false when it had to correct something, yet it leaves the controller in a
  // usable condition with the bad transitions removed.
  EXPECT_FALSE(c->finish());
  EXPECT_TRUE(log.contains("unknown parameter 'Ghost'"));
  EXPECT_TRUE(log.contains("would fire every frame"));
  EXPECT_TRUE(log.contains("state 'B' has length 0"));
  EXPECT_TRUE(l.state(a).transitions.empty());
  EXPECT_EQ(l.state(b).length, 1.0f);
}

TEST(Animator, MotionCallbackSeesRootMotionWhichMovesTheObjectOnlyWhenAsked) {
  for (bool apply : {false, true}) {
    Fixture f;
    const int s = f.ctrl->layer(0).addState("Run", 1.0f, true, clips::run());
    f.ctrl->layer(0).state(s).rootSpeed = 2.0f;
    f.attach();
    // The quarter turn separates world space from local space: the motion delta must point along
    // the object's forward direction as seen in the world.
    f.model.obj->transform().setEulerAngles(Vec3(0, 90, 0));
    f.anim->applyRootMotion = apply;
    f.run(1);
    const Vec3 d = f.anim->deltaPosition();
    // A root speed of 2 over a frame of 0.1 seconds gives 0.2. The delta is reported in both
    // rounds, but only with applyRootMotion does it add up to 2 units after ten frames.
    EXPECT_NEAR(glm::length(d), 0.2f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(d), f.model.obj->transform().forward()), 1.0f, 1e-4f);
    f.run(9);
    EXPECT_NEAR(glm::length(f.model.obj->transform().position()), apply ? 2.0f : 0.0f, 1e-3f);
  }
}

TEST(Animator, DisabledAnimatorHoldsItsStateAndSkipsTheMotionCallback) {
  Fixture f;
  f.ctrl->layer(0).addState("S");
  f.attach();
  std::vector<std::string> journal;
  auto* b = f.model.obj->addComponent<Bender>();
  b->bone = &f.model.bone("Carn/root/spine0");
  b->journal = &journal;
  f.run(2);
  f.anim->setEnabled(false);
  // Earlier frames did log motion callbacks, so the journal is emptied to count only those made
  // while the animator is disabled.
  journal.clear();
  f.run(3);
  EXPECT_NEAR(f.anim->currentStateInfo().normalizedTime, 0.2f, 1e-4f);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "move"), 0);
}

TEST(BodyRig, DiscoverFindsChainsInNumberOrderAndSkipsUnknownNames) {
  Runtime rt;
  Model m(rt);
  GameObject* tail0 = &m.bone("Carn/root/tail0").gameObject();
  rt.createObject("tail10", tail0);  // numbered past tail1, found after it
  rt.createObject("saddle", tail0);
  const BodyPlan plan = BodyPlan::discover(m.obj->transform());
  EXPECT_EQ(plan.root, "Carn/root");
  EXPECT_EQ(plan.head, "Carn/root/spine0/spine1/neck0/head");
  EXPECT_EQ(plan.jaw, "Carn/root/spine0/spine1/neck0/head/jaw");
  EXPECT_EQ(plan.spine, (std::vector<std::string>{"Carn/root/spine0", "Carn/root/spine0/spine1"}));
  EXPECT_EQ(plan.tail, (std::vector<std::string>{"Carn/root/tail0", "Carn/root/tail0/tail1", "Carn/root/tail0/tail10"}));
  EXPECT_EQ(plan.leftLeg.size(), 3u);
  // One root, head and jaw each, two spine bones, one neck, three tail bones and six leg bones
  // make 15. The saddle matches no role and is left out.
  EXPECT_EQ(plan.pathCount(), 15);
}

TEST(BodyRig, MissingBonesAreReportedAndTheRestStillBinds) {
  Runtime rt;
  Model m(rt);
  BodyPlan plan;
  plan.spine = {"Carn/root/spine0", "Carn/root/spine9"};
  plan.head = "Carn/root/spine0/spine1/neck0/head";
  BodyRig rig;
  LogCapture log;
  // The result is the number of bones bound. Two of the three listed paths exist, and the missing
  // one is logged and left out of its chain.
  EXPECT_EQ(rig.bind(m.obj->transform(), plan), 2);
  EXPECT_TRUE(log.contains("no bone at 'Carn/root/spine9'"));
  EXPECT_EQ(rig.chain(BoneRole::Spine).size(), 1u);
  EXPECT_TRUE(rig.has(BoneRole::Head));
}

TEST(Animator, ADestroyedBoneIsLetGoWhileTheOthersKeepMoving) {
  Fixture f;
  f.ctrl->layer(0).addState("Walk", 1.0f, true, clips::walk());
  f.attach();
  f.run(1);
  // This pointer must not be used after the destroyed object is gone; the checks below go through
  // the rig instead.
  Transform* tail1 = &f.model.bone("Carn/root/tail0/tail1");
  f.rt.destroy(&tail1->gameObject());
  f.run(1);
  int tailBones = 0;
  for (const RigBone& b : f.anim->rig().bones())
    if (b.role == BoneRole::Tail) {
      ++tailBones;
      // The lost bone keeps its entry and chain index, with a null transform, so the other bones
      // do not shift. Code that walks the rig has to expect null here.
      EXPECT_EQ(b.transform == nullptr, b.chainIndex == 1);
    }
  EXPECT_EQ(tailBones, 2);
  const Quat before = f.model.bone("Carn/root/left leg0").localRotation();
  f.run(2);
  EXPECT_GT(angleBetween(before, f.model.bone("Carn/root/left leg0").localRotation()), 1.0f);
}

TEST(Clips, EveryGeneratorMovesSomeBoneOfAFullBodyPlan) {
  Runtime rt;
  Model m(rt);
  GameObject* s1 = &m.bone("Carn/root/spine0/spine1").gameObject();
  // The basic model has neither wings nor arms, so they are added before discovery to give the
  // generators a full set of limbs.
  for (const char* side : {"left wing", "right wing", "left arm", "right arm"}) {
    GameObject* w0 = rt.createObject(std::string(side) + "0", s1);
    rt.createObject(std::string(side) + "1", w0);
  }
  BodyRig rig;
  rig.bind(m.obj->transform(), BodyPlan::discover(m.obj->transform()));
  const std::pair<const char*, ClipGenerator> gens[] = {
      {"idle", clips::idle()},     {"walk", clips::walk()},       {"walk back", clips::walk(-1.0f)},
      {"run", clips::run()},       {"strafe", clips::strafe()},   {"attack", clips::attack()},
      {"eat", clips::eat()},       {"growl", clips::growl()},     {"sniff", clips::sniff()},
      {"sleep", clips::sleep()},   {"sit", clips::sit()},         {"rear", clips::rear()},
      {"die", clips::die()},       {"jump", clips::jump()},       {"fly", clips::fly()},
      {"glide", clips::glide()},   {"hover", clips::hover()},     {"settle", clips::settle(clips::sleep())},
      {"rise", clips::reversed(clips::die())}, {"head over", clips::headOver(clips::walk(), clips::growl())}};
  for (const auto& [name, gen] : gens) {
    float most = 0.0f;
    // A cyclic clip may pass close to rest at one moment, so four phases are sampled and the
    // largest rotation counts. The pose is reset each time, which keeps one sample from leaking
    // into the next.
    for (float phase : {0.1f, 0.3f, 0.6f, 0.85f}) {
      Pose p;
      p.reset(rig.size());
      gen(rig, phase, p);
      for (const Quat& q : p.rotation) most = std::max(most, angleBetween(kIdentityRotation, q));
    }
    EXPECT_GT(most, 1.5f) << name;
  }
}
