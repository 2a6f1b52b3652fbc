/*
 * Checks how flying creatures pick up speed, tilt, land and strafe. A flyer is placed at a height
 * and put straight into a state, then flightStep is called many times until its speeds and angles
 * settle, or once to measure a single change. flightStep works out the speeds and moves the body,
 * while pose handles the bones, the limits and the hold to the ground. FlyingFixedStep changes by
 * a set amount per call and FlyingPerFrame takes the frame time. One test goes through the
 * keyboard and whole frames, to see takeoff and landing joined up.
 */
#include "creatures/Flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "creatures/CreatureFixture.h"

using namespace stomp;
using stomp::test::animOf;
using stomp::test::CreatureWorld;
using stomp::test::current;

namespace {

// A flyer held by the test: no keyboard, the state played straight away, "State" set by hand.
template <class Engine>
Engine* flyer(CreatureWorld& w, const char* cls, const std::string& state, int State, float height = 5.0f) {
  // Engine must be the type that the class name creates. For another type the cast gives null, and
  // the next line would use it.
  auto* c = dynamic_cast<Engine*>(w.make(cls, true));
  c->transform().setPosition(Vec3(0, height, 0));
  animOf(c).play(c->row().prefix.data() + std::string("|") + state);
  animOf(c).setInteger("State", State);
  // A start height of zero or less counts as standing, so the walking tests pass 0 and the flying
  // ones a height above it.
  animOf(c).setBool("Onground", height <= 0.0f);
  // A frame of zero length lets the world take in the new state without any time passing.
  w.rt.frame(0.0f);
  return c;
}

}  // namespace

TEST(Flight, CruisePitchAndSpeedsSettleOnTheWrittenNumbers) {
  struct Case { const char* cls; int State; float pitch, velY, velZ; };
  // The climbing speeds hang together: for dimo_cs at pitch -50, velY is 50 / 75, about 0.667, and
  // velZ is what remains of 0.8, about 0.133. quet_cs does the same with 45 and 1.5, giving about
  // 1.111 and 0.389.
  const Case cases[] = {
      {"dimo_cs", 2, -50, 50.0f / 75, 0.8f - 50.0f / 75},
      {"dimo_cs", -3, 90, -1.2f, -0.4f},
      {"dimo_cs", 0, 0, 0, 0.8f},
      {"quet_cs", 2, -50, 50.0f / 45, 1.5f - 50.0f / 45},
      {"quet_cs", -3, 90, -2.0f, -0.5f},
  };
  for (const Case& k : cases) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, k.cls, "Flight", k.State, 500);
    // flightStep is called without whole frames, so neither input nor posing touches the numbers
    // while they settle.
    for (int i = 0; i < 3000; ++i) c->flightStep();
    EXPECT_NEAR(c->flyPitch, k.pitch, 0.01f) << k.cls << " " << k.State;
    EXPECT_NEAR(c->velY, k.velY, 0.01f) << k.cls << " " << k.State;
    EXPECT_NEAR(c->velZ, k.velZ, 0.01f) << k.cls << " " << k.State;
  }
}

TEST(Flight, CruiseBanksWithTheTurnAtEachSpeciesRate) {
  // For a turn of 1, the second number is the settled roll and the third the degrees of yaw gained
  // in one step.
  for (auto [cls, roll, turn] : {std::tuple{"dimo_cs", 32.0f, 1.0f}, std::tuple{"quet_cs", 16.0f, 0.5f}}) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, cls, "Flight", 0, 500);
    c->ang = 1.0f;
    for (int i = 0; i < 500; ++i) c->flightStep();
    EXPECT_NEAR(c->flyRoll, roll, 0.01f) << cls;
    const float yaw0 = c->transform().eulerAngles().y;
    c->flightStep();
    // After 500 steps the heading may have passed 360, so a plain difference could be wrong.
    // deltaAngle takes the short way round: from 359.5 to 0.5 is 1.
    EXPECT_NEAR(deltaAngle(yaw0, c->transform().eulerAngles().y), turn, 1e-3f) << cls;
  }
}

TEST(Flight, HoveringWithNoKeyComesToRestAndTurnsAtTwiceTheRate) {
  CreatureWorld w;
  auto* c = flyer<FlyingFixedStep>(w, "dimo_cs", "Stationary", 0);
  // The flyer starts with speed left over, so the test shows it being lost and not merely absent.
  c->velY = 0.3f;
  c->velZ = 0.2f;
  c->ang = 1.5f;
  for (int i = 0; i < 2000; ++i) c->flightStep();
  EXPECT_NEAR(c->velY, 0.0f, 1e-4f);
  EXPECT_NEAR(c->velZ, 0.0f, 1e-4f);
  const Vec3 p0 = c->transform().position();
  const float yaw0 = c->transform().eulerAngles().y;
  c->flightStep();
  EXPECT_NEAR(glm::length(c->transform().position() - p0), 0.0f, 1e-4f);
  // A turn of 1.5 gives 3 degrees in one step here, where cruising dimo_cs gets 1 degree for a
  // turn of 1.
  EXPECT_NEAR(deltaAngle(yaw0, c->transform().eulerAngles().y), 3.0f, 1e-3f);
}

TEST(Flight, HoverClimbsWithSpaceAndSinksWithLeftShift) {
  struct Case { int State; float velY; };
  for (const Case k : {Case{2, 0.3f}, Case{-3, -0.4f}}) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, "dimo_cs", "Stationary", k.State);
    const float y0 = c->transform().position().y;
    for (int i = 0; i < 500; ++i) c->flightStep();
    EXPECT_NEAR(c->velY, k.velY, 1e-3f);
    // The body has to move the way its speed points: up for State 2 and down for State -3.
    EXPECT_EQ(c->transform().position().y > y0, k.velY > 0);
  }
}

TEST(Flight, ALandingThatHasBegunStopsTheBodyAndDimoSnapsDownAtOnce) {
  struct Case { const char* cls; float snapped; };
  // Both start at height 3. dimo_cs reaches the ground in one pose, while quet_cs comes down a
  // tenth of the way, to 2.7.
  for (const Case k : {Case{"dimo_cs", 0.0f}, Case{"quet_cs", 2.7f}}) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, k.cls, "Stationary", 0, 3.0f);
    c->velY = 0.3f;
    c->velZ = 0.2f;
    // A cross-fade, unlike play, leaves Stationary as the current state and Landing as the next
    // one, which is the moment this test is about.
    animOf(c).crossFade(std::string(c->row().prefix) + "|Landing", 0.3f);
    ASSERT_EQ(animOf(c).nextStateInfo().name, std::string(c->row().prefix) + "|Landing");
    c->flightStep();
    // The speeds become exactly zero in one step and are not eased out. The body is therefore
    // still at height 3 when pose measures it.
    EXPECT_EQ(c->velY, 0.0f);
    EXPECT_EQ(c->velZ, 0.0f);
    PhysicsSystem::of(w.rt)->syncTransforms();
    c->pose();
    EXPECT_NEAR(c->transform().position().y, k.snapped, 1e-4f) << k.cls;
  }
}

TEST(Flight, AHoveringFlyerIsNotHeldToTheGround) {
  CreatureWorld w;
  auto* c = flyer<FlyingFixedStep>(w, "dimo_cs", "Stationary", 0, 3.0f);
  PhysicsSystem::of(w.rt)->syncTransforms();
  c->pose();
  // Unlike a walker, which pose puts on the ground, a hovering flyer must keep its height.
  EXPECT_NEAR(c->transform().position().y, 3.0f, 1e-5f);
  EXPECT_FALSE(animOf(c).getBool("Onground"));
}

TEST(Flight, EachStrafeMovesItsOwnWay) {
  struct Case { const char* cls; const char* state; float sign; };
  const Case cases[] = {{"dimo_cs", "Strafe+", -1}, {"dimo_cs", "Strafe-", 1}, {"quet_cs", "Strafe-", 1}};
  for (const Case& k : cases) {
    CreatureWorld w;
    // State 10 goes with Strafe+ and -10 with Strafe-, so the parameter agrees with the state
    // being played.
    auto* c = flyer<FlyingFixedStep>(w, k.cls, k.state, k.sign < 0 ? 10 : -10, 0);
    const float x0 = c->transform().position().x;
    c->flightStep();
    // One step from the start moves 0.001 times scale sideways. Strafe+ goes towards -x and
    // Strafe- towards +x.
    EXPECT_NEAR(c->transform().position().x - x0, k.sign * 0.001f * c->scale, 1e-6f) << k.cls << " " << k.state;
  }
  CreatureWorld w;
  auto* p = flyer<FlyingPerFrame>(w, "ptera_cs", "Strafe-", -10, 0);
  const float x0 = p->transform().position().x;
  p->flightStep(1.0f / 60);
  // This engine's distance depends on the frame time, so only the direction is checked.
  EXPECT_GT(p->transform().position().x, x0);
}

TEST(Flight, ClimbAndDiveTravelAlongThePitchedBodyNotWorldUp) {
  // Nose down in a dive: velY -1.2 and velZ -0.4 carry the body forward and down; taken in
  // world axes they would carry it backwards.
  CreatureWorld w;
  auto* c = flyer<FlyingFixedStep>(w, "dimo_cs", "Dive", -3, 500);
  for (int i = 0; i < 3000; ++i) c->flightStep();
  const Vec3 p0 = c->transform().position();
  c->flightStep();
  const Vec3 d = c->transform().position() - p0;
  EXPECT_GT(d.z, 0.0f);
  EXPECT_LT(d.y, 0.0f);
  // Turning the speed into the body's direction must not change its size, so the length of the
  // step equals that of velY and velZ together.
  EXPECT_NEAR(glm::length(d), std::hypot(c->velY, c->velZ) * c->scale, 1e-4f);
  // Nose up the climb goes forward and up.
  auto* up = flyer<FlyingFixedStep>(w, "dimo_cs", "Flight", 2, 500);
  for (int i = 0; i < 3000; ++i) up->flightStep();
  const Vec3 q0 = up->transform().position();
  up->flightStep();
  EXPECT_GT(up->transform().position().z - q0.z, 0.0f);
  EXPECT_GT(up->transform().position().y - q0.y, 0.0f);
}

TEST(Flight, TheRootBanksAndPitchesAndTheWingsSpreadAgainstTheTurn) {
  CreatureWorld w;
  auto* c = flyer<FlyingFixedStep>(w, "dimo_cs", "Flight", 0, 500);
  Transform* root = c->bones(species::Bone::Root)[0];
  Transform* wingR = c->bones(species::Bone::WingR)[0];
  Transform* wingL = c->bones(species::Bone::WingL)[0];
  ASSERT_TRUE(root && wingR && wingL);
  // The starting rotations are kept because no animator runs between the poses here, and pose
  // turns the bones further from wherever they stand.
  const Quat r0 = root->localRotation(), wr0 = wingR->localRotation(), wl0 = wingL->localRotation();
  c->flyPitch = -40;
  c->flyRoll = 0;
  c->balance = 0;
  c->pose();
  // Nose up: the root's forward points up.
  EXPECT_GT((glm::inverse(r0) * root->localRotation() * Vec3(0, 0, 1)).y, 0.5f);
  root->setLocalRotation(r0);
  c->ang = 2;
  for (int i = 0; i < 200; ++i) {
    // Wings and root go back to their start before each pose. Without this the bends would add up
    // over 200 passes, while balance, which is meant to build up, is left alone.
    wingR->setLocalRotation(wr0);
    wingL->setLocalRotation(wl0);
    root->setLocalRotation(r0);
    c->pose();
  }
  EXPECT_NEAR(c->balance, 10.0f, 1e-3f);  // clamped
  // The start rotation is taken out first, so the angle measures just what pose added.
  const float right = glm::degrees(glm::angle(glm::inverse(wr0) * wingR->localRotation()));
  const float left = glm::degrees(glm::angle(glm::inverse(wl0) * wingL->localRotation()));
  EXPECT_NEAR(right, 15.0f, 0.01f);
  EXPECT_NEAR(left, 15.0f, 0.01f);
  // The angles above carry no sign, so they would also agree if both wings turned the same way.
  // Equal rotations have a dot product of 1; 15 degrees each way about one axis gives cos 15,
  // about 0.966.
  EXPECT_LT(glm::dot(glm::inverse(wr0) * wingR->localRotation(), glm::inverse(wl0) * wingL->localRotation()), 0.999f);
}

TEST(Flight, PteraSpeedsChangeByTheFrameTime) {
  CreatureWorld w;
  const float dt = 1.0f / 60;
  auto* c = flyer<FlyingPerFrame>(w, "ptera_cs", "Flight", 0, 500);
  c->velZ = 0;
  c->flightStep(dt);
  // Speed grows by 2 per second here, so one frame of 1/60 adds about 0.033.
  EXPECT_NEAR(c->velZ, 2 * dt, 1e-6f);
  for (int i = 0; i < 30; ++i) c->flightStep(dt);
  // The speed moves in steps of 2 × dt and can stop up to one step from its target, hence the wide
  // tolerance.
  EXPECT_NEAR(c->velZ, 0.15f, 2 * dt);
  // flyPitch follows velY x -256 and the posing keeps it inside -25 … 90.
  c->velY = 0.5f;
  animOf(c).setInteger("State", 2);
  for (int i = 0; i < 200; ++i) c->flightStep(dt);
  // velY 0.5 × -256 would be -128, far past the limit. The limit is applied by pose and not by
  // flightStep, so pose must run before the check.
  c->pose();
  EXPECT_GE(c->flyPitch, -25.0f);
  EXPECT_NEAR(c->flyPitch, -25.0f, 1e-4f);

  auto* walker = flyer<FlyingPerFrame>(w, "ptera_cs", "Walk", 1, 0);
  walker->velZ = 0;
  walker->flightStep(dt);
  EXPECT_NEAR(walker->velZ, dt, 1e-6f);
  // 0.3 is above the walking speed, so the same rate of 1 per second now works downwards.
  walker->velZ = 0.3f;
  walker->flightStep(dt);
  EXPECT_NEAR(walker->velZ, 0.3f - dt, 1e-6f);
  auto* hover = flyer<FlyingPerFrame>(w, "ptera_cs", "Stationary", 0, 5);
  hover->velY = 0.3f;
  for (int i = 0; i < 600; ++i) hover->flightStep(dt);
  EXPECT_NEAR(hover->velY, 0.0f, 1e-4f);
  auto* takeoff = flyer<FlyingPerFrame>(w, "ptera_cs", "Takeoff", 0, 0);
  takeoff->velY = 0;
  takeoff->flightStep(dt);
  // Takeoff builds height slowly: 0.05 per second, or about 0.0008 in one frame.
  EXPECT_NEAR(takeoff->velY, 0.05f * dt, 1e-7f);
}

TEST(Flight, QuetWalksAndRunsAtItsOwnSpeeds) {
  struct Case { const char* cls; const char* state; int State; float velZ; };
  const Case cases[] = {{"quet_cs", "Walk", 1, 0.08f}, {"quet_cs", "Walk-", -1, -0.06f}, {"quet_cs", "Run", 3, 0.6f},
                        {"dimo_cs", "Walk", 1, 0.05f}, {"dimo_cs", "Walk-", -1, -0.025f}, {"dimo_cs", "Run", 3, 0.25f}};
  for (const Case& k : cases) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, k.cls, k.state, k.State, 0);
    // Enough steps for the easing to end, so the table holds the settled speeds. Backward walking
    // is negative and has its own, smaller size.
    for (int i = 0; i < 1000; ++i) c->flightStep();
    EXPECT_NEAR(c->velZ, k.velZ, 1e-4f) << k.cls << " " << k.state;
  }
}

TEST(Flight, SpaceTakesADimoOffAndLeftShiftSetsItDownAgain) {
  CreatureWorld w;
  Creature* c = w.make("dimo_cs");
  w.frames(10, 0.02f);
  // The standing height is measured and not assumed to be zero, and the landing is later compared
  // with it.
  const float ground = c->transform().position().y;
  w.input().setKey("Space", true);
  // Four seconds with Space held, long enough for the takeoff to finish and pass into hovering.
  for (int i = 0; i < 200; ++i) w.rt.frame(0.02f);
  w.input().setKey("Space", false);
  EXPECT_TRUE(flight::hovering(c->state)) << c->state;
  const float high = c->transform().position().y;
  EXPECT_GT(high, ground + 0.3f);
  EXPECT_FALSE(animOf(c).getBool("Onground"));
  w.input().setKey("Left Shift", true);
  bool landed = false;
  // At most thirty seconds. The loop ends as soon as StandA is reached, with Left Shift still held
  // down.
  for (int i = 0; i < 1500 && !landed; ++i) {
    w.rt.frame(0.02f);
    landed = c->state == "StandA";
  }
  w.input().setKey("Left Shift", false);
  EXPECT_TRUE(landed) << c->state;
  EXPECT_NEAR(c->transform().position().y, ground, 0.01f);  // the ray's hit wavers by millimetres
}

TEST(Flight, AClimbGoesUpAndADiveDownFromTheirFirstStep) {
  // From level cruise, Space (2) must never first carry the body below where it was, nor
  // Left Shift (-3) above; the settled numbers stay those of the cruise table.
  for (auto [cls, State, sign] : {std::tuple{"dimo_cs", 2, 1.0f}, std::tuple{"dimo_cs", -3, -1.0f},
                                  std::tuple{"quet_cs", 2, 1.0f}, std::tuple{"quet_cs", -3, -1.0f}}) {
    CreatureWorld w;
    auto* c = flyer<FlyingFixedStep>(w, cls, "Flight", 0, 500);
    // Cruise is settled first, so the change of State starts from level flight at full speed,
    // where a wrong first move would show.
    for (int i = 0; i < 3000; ++i) c->flightStep();
    ASSERT_NEAR(c->flyPitch, 0.0f, 0.01f);
    animOf(c).setInteger("State", State);
    const float y0 = c->transform().position().y;
    float worst = 0;  // furthest the wrong way
    for (int i = 0; i < 400; ++i) {
      c->flightStep();
      // Multiplying by sign makes the wrong way negative in both cases: a dive that first rises by
      // 0.02 records -0.02.
      worst = std::min(worst, sign * (c->transform().position().y - y0));
    }
    EXPECT_GE(worst, -1e-5f) << cls << " State " << State;
    // The flyer must also get somewhere, since one that never moved would pass the check above.
    EXPECT_GT(sign * (c->transform().position().y - y0), 0.5f) << cls << " State " << State;
  }
}
