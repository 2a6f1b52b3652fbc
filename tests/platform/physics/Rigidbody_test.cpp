/*
 * Compares the velocities and positions of a Rigidbody with values worked out by hand, for forces,
 * torques, constraints, kinematic mode and moves of the transform. Impulses and velocity changes
 * can be read back right after the call, while a continuous force shows after the next step, so
 * the tests differ in whether they step before reading. Several use floating(), which takes
 * gravity away so that the velocity holds just what the test put in. The table-driven tests
 * destroy their body at the end of each case, so the cases stay independent.
 */
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

class RigidbodyTest : public PhysicsTest {
 protected:
  // Starts from a dynamic ball of radius 0.5 and gives back its body; the object is reached
  // through rb->gameObject() when it has to be destroyed.
  Rigidbody* floating(const std::string& name, const Vec3& pos, float mass = 1.0f) {
    GameObject* o = ball(name, pos);
    auto* rb = o->getComponent<Rigidbody>();
    rb->setUseGravity(false);
    rb->setMass(mass);
    return rb;
  }
};

}  // namespace

// The strength falls off as 1 - distance / radius, so 2 of 5 leaves 0.6 and 4 of 5 leaves 0.2. The
// upwards value moves the centre down for the direction only: with 3 the push points along (2, 3,
// 0), while the falloff still uses the distance of 2. The impulse changes the velocity at once, so
// no step is needed.
TEST_F(RigidbodyTest, ExplosionForcePushesABodyAwayAndUpWithLinearFalloff) {
  struct Case {
    Vec3 body;
    float radius, upwards;
    Vec3 expected;  // velocity after an impulse of power 10 on a 1 kg body
  };
  // The length of (2, 3, 0), from 4 + 9 = 13, which turns the push into a unit direction.
  const float s13 = std::sqrt(13.0f);
  const Case cases[] = {
      {{2, 0, 0}, 5, 0, {10 * 0.6f, 0, 0}},                          // away, 60 % left at 2 of 5
      {{2, 0, 0}, 5, 3, {10 * 0.6f * 2 / s13, 10 * 0.6f * 3 / s13, 0}},  // centre seen 3 below: up as well
      {{0, 0, -4}, 5, 0, {0, 0, -10 * 0.2f}},
      {{6, 0, 0}, 5, 3, {0, 0, 0}},                                 // beyond the radius
      {{6, 0, 0}, 0, 0, {10, 0, 0}},                                // radius 0: no falloff
  };
  for (const Case& c : cases) {
    Rigidbody* rb = floating("b", c.body);
    rb->addExplosionForce(10.0f, Vec3(0.0f), c.radius, c.upwards, ForceMode::Impulse);
    const Vec3 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.body.x << "," << c.body.z << " r " << c.radius << " up " << c.upwards;
    EXPECT_NEAR(v.y, c.expected.y, 1e-4f) << c.body.x << "," << c.body.z << " r " << c.radius << " up " << c.upwards;
    EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.body.x << "," << c.body.z << " r " << c.radius << " up " << c.upwards;
    rt.destroyImmediate(&rb->gameObject());
  }
}

// The crate first gets ten steps in contact with the floor, so the blast has to lift it off. Its
// centre is 1.5 from a blast of radius 2, which leaves a quarter of the power, aimed more up than
// sideways. The bounds are loose because the floor contact may take some of the speed.
TEST_F(RigidbodyTest, ExplosionForceThrowsABodyOnTheFloorAwayAndIntoTheAir) {
  floor();
  GameObject* crate = make("crate", Vec3(1.5f, 0.5f, 0));
  crate->addComponent<BoxCollider>(Vec3(1.0f));
  auto* rb = crate->addComponent<Rigidbody>();
  rb->setMass(2.0f);
  steps(10);
  rb->addExplosionForce(1200.0f, Vec3(0, 0.5f, 0), 2.0f, 3.0f);
  steps(1);
  EXPECT_GT(rb->velocity().x, 0.5f);
  EXPECT_GT(rb->velocity().y, 0.5f);
  steps(10);
  EXPECT_GT(crate->transform().position().y, 0.6f);
  EXPECT_GT(crate->transform().position().x, 1.6f);
}

// With a mass of 2, Force divides by the mass and lasts for the step: 10 / 2 x 0.02 = 0.1.
// Acceleration leaves the mass out and gives 0.2. Impulse divides by the mass but acts at once,
// giving 5, and VelocityChange adds the full 10.
TEST_F(RigidbodyTest, ForceModesChangeVelocityByTheirOwnRules) {
  struct Case {
    ForceMode mode;
    float now, afterStep;  // x velocity right after the call and after one step
  };
  const Case cases[] = {
      {ForceMode::Force, 0.0f, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
      {ForceMode::Impulse, 5.0f, 5.0f},
      {ForceMode::VelocityChange, 10.0f, 10.0f},
  };
  for (const Case& c : cases) {
    Rigidbody* rb = floating("b", Vec3(0.0f), 2.0f);
    rb->addForce(Vec3(10, 0, 0), c.mode);
    EXPECT_NEAR(rb->velocity().x, c.now, 1e-5f) << static_cast<int>(c.mode);
    steps(1);
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
    steps(1);  // a continuous force lasts one step only
    EXPECT_NEAR(rb->velocity().x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
    // The cases share one position, so a body left behind would collide with the next one during
    // its steps.
    rt.destroyImmediate(&rb->gameObject());
  }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsTransformUntilReleased) {
  GameObject* car = ball("car", Vec3(0, 5, 0), 0.5f, true);
  auto* rb = car->getComponent<Rigidbody>();
  rb->addForce(Vec3(0, 550, 0));  // ignored while kinematic
  steps(20);
  EXPECT_FLOAT_EQ(car->transform().position().y, 5.0f);
  car->transform().setPosition(Vec3(3, 5, 0));
  steps(1);
  EXPECT_FLOAT_EQ(car->transform().position().x, 3.0f);

  rb->setKinematic(false);
  rb->addForce(Vec3(0, 550, 0));
  steps(1);
  // Room for one push only, about 10.8 m/s: the force given while kinematic must not have been
  // kept for later. At that speed the ball is back at its starting height after about 2.2 s, well
  // within the 4 s that follow.
  EXPECT_NEAR(rb->velocity().y, (550.0f - 9.81f) * 0.02f, 1e-3f);
  steps(200);  // up at 10.8 m/s, then gravity brings it back below the start
  EXPECT_LT(car->transform().position().y, 5.0f);
}

// Setting the position must keep the speed. After ten steps the ball falls at about 1.96 m/s; the
// next step adds gravity first and then moves it, from the new height of 50 and not from the old
// one.
TEST_F(RigidbodyTest, MovingTheTransformTeleportsADynamicBody) {
  GameObject* b = ball("b", Vec3(0, 10, 0));
  steps(10);
  const float vy = b->getComponent<Rigidbody>()->velocity().y;
  b->transform().setPosition(Vec3(5, 50, 0));
  steps(1);
  EXPECT_NEAR(b->transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(b->transform().position().y, 50.0f + (vy - 9.81f * 0.02f) * 0.02f, 1e-3f);
}

TEST_F(RigidbodyTest, FrozenRotationIgnoresTorqueAndFrozenAxesDoNotMove) {
  Rigidbody* spinning = floating("spinning", Vec3(0.0f));
  Rigidbody* frozen = floating("frozen", Vec3(10, 0, 0));
  // Without this the spin would decay, and the check for 1 rad/s after ten steps would depend on
  // the drag.
  spinning->setAngularDrag(0.0f);
  frozen->setFreezeRotation(true);
  EXPECT_TRUE(frozen->freezeRotation());
  spinning->addTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
  frozen->addTorque(Vec3(0, 1, 0), ForceMode::VelocityChange);
  steps(10);
  EXPECT_NEAR(spinning->angularVelocity().y, 1.0f, 1e-3f);
  // 1 rad/s over 0.2 s is about 11.5 degrees, so 5 leaves a wide margin.
  EXPECT_GT(std::abs(spinning->transform().eulerAngles().y), 5.0f);
  EXPECT_FLOAT_EQ(glm::length(frozen->angularVelocity()), 0.0f);
  EXPECT_NEAR(glm::angle(frozen->transform().rotation()), 0.0f, 1e-5f);

  Rigidbody* pinned = ball("pinned", Vec3(20, 5, 0))->getComponent<Rigidbody>();
  // Gravity is still on for this body, so the frozen axis has to hold against it while x stays
  // free: 1 m/s over 0.2 s moves it from 20 to 20.2.
  pinned->setConstraints(FreezePositionY);
  pinned->addForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
  steps(10);
  EXPECT_FLOAT_EQ(pinned->transform().position().y, 5.0f);
  EXPECT_NEAR(pinned->transform().position().x, 20.2f, 1e-3f);
}

// The sphere's centre starts at y 4 and comes to rest at 0.5, a fall of about 0.85 s; the 3 s run
// leaves time to settle.
TEST_F(RigidbodyTest, ColliderCentreOffsetsTheBodyFromItsObject) {
  floor();
  GameObject* o = make("o", Vec3(0, 3, 0));
  o->addComponent<SphereCollider>(0.5f, Vec3(0, 1, 0));
  o->addComponent<Rigidbody>();
  steps(150);
  // The sphere rests on the floor one unit above the object's origin.
  EXPECT_NEAR(o->transform().position().y, -0.5f, 0.02f);
}

// A body needs no collider to move, but queries cannot find it until it has one. The new collider
// must be found straight after addComponent, with no step in between.
TEST_F(RigidbodyTest, BodyWithoutColliderStillFallsAndGainsAShapeLater) {
  GameObject* o = make("o", Vec3(0, 10, 0));
  auto* rb = o->addComponent<Rigidbody>();
  steps(10);
  EXPECT_LT(o->transform().position().y, 10.0f);
  EXPECT_TRUE(physics->overlapSphere(o->transform().position(), 0.01f).empty());
  const float vy = rb->velocity().y;
  auto* col = o->addComponent<SphereCollider>(0.5f);
  EXPECT_EQ(physics->overlapSphere(o->transform().position(), 0.01f), std::vector<Collider*>{col});
  EXPECT_NEAR(rb->velocity().y, vy, 1e-5f);  // the body keeps its speed through the change
}

// A mass of zero, a negative mass and a force that is not a number are each refused, leaving the
// old value in place. Every refusal writes one line that names the object, which makes three. The
// capture starts after the body is set up, so it sees nothing but these calls.
TEST_F(RigidbodyTest, BadValuesAreLoggedAndIgnored) {
  Rigidbody* rb = floating("b", Vec3(0.0f), 3.0f);
  LogCapture logs;
  rb->setMass(0.0f);
  rb->setMass(-2.0f);
  EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
  rb->addForce(Vec3(std::nanf(""), 0, 0), ForceMode::VelocityChange);
  EXPECT_FLOAT_EQ(rb->velocity().x, 0.0f);
  EXPECT_EQ(logs.count("Rigidbody on b"), 3);
}
