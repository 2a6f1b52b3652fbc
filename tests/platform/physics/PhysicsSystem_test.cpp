/*
 * Runs small scenes through a real Runtime and checks what the physics system reports, both as
 * contact callbacks and as answers to overlap and ray queries. The contact tests build objects,
 * attach a logger to those whose callbacks matter, advance by fixed steps and then count or order
 * the lines in the shared journal. Loggers must be attached before the steps whose events are
 * counted. The query tests mostly skip stepping and ask the system directly, so they also pin down
 * when a moved, resized or disabled collider becomes visible to queries.
 */
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

// Both suites use the fixture unchanged; the two names only separate callback tests from query
// tests in the test output.
class PhysicsContacts : public PhysicsTest {};
class PhysicsQueries : public PhysicsTest {};

// Returns the matching journal lines in the order they were logged, so callers can check sequence
// as well as number. Callers that end the prefix with a space, as in "zone ", keep out objects
// whose names merely begin with the same letters.
std::vector<std::string> kindsFor(const ContactJournal& j, const std::string& prefix) {
  std::vector<std::string> out;
  // Given position 0, rfind can only match at the very start, so a name that appears later in the
  // line, as the other party, does not count.
  for (auto& e : j.events)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace

// [SECTION] stepping

TEST_F(PhysicsContacts, StepsTheWorldOncePerRuntimeFixedStep) {
  GameObject* b = ball("ball", Vec3(0, 100, 0));
  rt.frame(0.05f);  // two fixed steps, 0.01 s left over
  EXPECT_EQ(physics->stepCount(), 2);
  rt.frame(0.01f);  // the leftover completes a third
  EXPECT_EQ(physics->stepCount(), 3);
  // Semi-implicit Euler over three 0.02 s steps: y drops by g dt^2 (1 + 2 + 3).
  EXPECT_NEAR(b->transform().position().y, 100.0f - 9.81f * 0.02f * 0.02f * 6.0f, 1e-3f);
  // Velocity has taken three full steps of gravity, 3 x 0.02 = 0.06 s, which is about -0.59 m/s.
  EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity().y, -9.81f * 0.06f, 1e-3f);
}

// The collider exists while its runtime has no physics system, so it belongs to no world at first.
// Adding the system and running one frame must pick it up without the collider being added again.
TEST_F(PhysicsContacts, CollidersMadeBeforeTheSystemJoinTheWorld) {
  Runtime other;
  GameObject* o = other.createObject("early");
  auto* box = o->addComponent<BoxCollider>(Vec3(2.0f));
  EXPECT_FALSE(box->inWorld());
  auto* ps = other.addSystem<PhysicsSystem>();
  other.frame(0.02f);
  EXPECT_TRUE(box->inWorld());
  EXPECT_EQ(ps->overlapSphere(Vec3(0.0f), 0.1f), std::vector<Collider*>{box});
}

// [SECTION] triggers

TEST_F(PhysicsContacts, TriggerEnterComesBeforeStayAndExitAfterLeaving) {
  // The zone spans y 4 to 6 and the ball has radius 0.25, so they overlap while the ball's centre
  // is between 6.25 and 3.75. Falling from 8, it gets there after about 0.6 s and leaves after
  // about 0.93 s, well inside the 120 steps (2.4 s).
  GameObject* zone = staticBox("zone", Vec3(0, 5, 0), Vec3(4, 2, 4), true);
  GameObject* b = ball("ball", Vec3(0, 8, 0), 0.25f);
  log(zone);
  log(b);
  steps(120);

  const auto zoneEvents = kindsFor(journal, "zone ");
  // An enter, at least one stay and an exit make three. This has to be an ASSERT, because front()
  // and back() on an empty vector are undefined.
  ASSERT_GE(zoneEvents.size(), 3u);
  EXPECT_EQ(zoneEvents.front(), "zone trigger-enter ball");
  EXPECT_EQ(zoneEvents.back(), "zone trigger-exit ball");
  for (size_t i = 1; i + 1 < zoneEvents.size(); ++i) EXPECT_EQ(zoneEvents[i], "zone trigger-stay ball") << i;
  // The ball side hears the same story about the zone.
  EXPECT_EQ(journal.count("ball trigger-enter zone"), 1);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 1);
  EXPECT_EQ(journal.count("ball trigger-stay zone"), journal.count("zone trigger-stay ball"));
  EXPECT_LT(journal.indexOf("zone trigger-enter ball"), journal.indexOf("zone trigger-stay ball"));
  // A trigger never produces collision callbacks.
  EXPECT_EQ(journal.count("zone collision-enter ball"), 0);
}

TEST_F(PhysicsContacts, TriggerStayArrivesEveryStepWhileOverlapping) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  ball("ball", Vec3(0, 0, 0), 0.5f, /*kinematic=*/true);
  log(zone);
  // Enter and the first stay arrive in the same step, so n overlapping steps give n stays, not n -
  // 1. That is why 1 + 149 steps must give exactly 150 below.
  steps(1);
  EXPECT_EQ(journal.count("zone trigger-enter ball"), 1);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), 1);
  steps(149);  // long enough for anything that sleeps to fall asleep
  EXPECT_EQ(journal.count("zone trigger-enter ball"), 1);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), 150);
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 0);
}

// The crate rests on the floor inside the zone until the solver puts it to sleep. Sleep must not
// be mistaken for leaving: the stays go on at one per step, 300 in all, with no exit and no second
// enter.
TEST_F(PhysicsContacts, SleepingBodyInsideATriggerKeepsItsStayAndGetsNoExit) {
  floor();
  GameObject* zone = staticBox("zone", Vec3(0, 1, 0), Vec3(4, 2, 4), true);
  GameObject* b = make("crate", Vec3(0, 0.5f, 0));
  b->addComponent<BoxCollider>(Vec3(1.0f));
  auto* rb = b->addComponent<Rigidbody>();
  log(zone);
  steps(300);
  EXPECT_TRUE(rb->isSleeping());
  EXPECT_EQ(journal.count("zone trigger-enter crate"), 1);
  EXPECT_EQ(journal.count("zone trigger-stay crate"), 300);
  EXPECT_EQ(journal.count("zone trigger-exit crate"), 0);
}

// Destruction is deferred here, so the last frame still runs its step with the ball present. The
// stay count is therefore read after that frame, and further steps must leave it unchanged. The
// dying ball's own logger must hear nothing.
TEST_F(PhysicsContacts, DestroyingAnObjectReportsTriggerExitToTheSurvivorOnly) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* b = ball("ball", Vec3(0, 0, 0), 0.5f, true);
  log(zone);
  log(b);
  steps(3);
  rt.destroy(b);
  rt.frame(0.02f);  // the destroy happens at the end of this frame
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 1);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 0);
  const int stays = journal.count("zone trigger-stay ball");
  steps(3);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), stays);
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 1);
  EXPECT_GT(journal.indexOf("zone trigger-exit ball"), journal.indexOf("zone trigger-stay ball"));
}

TEST_F(PhysicsContacts, DestroyingTheTriggerReportsExitToTheBodyInside) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* b = ball("ball", Vec3(0, 0, 0), 0.5f, true);
  log(zone);
  log(b);
  steps(2);
  // The exit has to arrive during this call, since it is checked before any further step. The two
  // steps after it make sure the pair was really forgotten and is not reported a second time.
  rt.destroyImmediate(zone);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 1);
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 0);
  steps(2);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 1);
}

// The collider sits on the child while the rigidbody sits on the parent. Destroying the parent
// must take the child's collider out of the world too, with the exit naming the child. The final
// overlap query shows that only the zone's collider is left.
TEST_F(PhysicsContacts, DestroyingAParentRemovesTheCollidersOfItsChildren) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* carrier = make("carrier", Vec3(0, 0, 0));
  carrier->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* child = rt.createObject("child", carrier);
  child->addComponent<SphereCollider>(0.5f);
  log(zone);
  log(child);
  steps(2);
  ASSERT_EQ(journal.count("zone trigger-enter child"), 1);
  rt.destroyImmediate(carrier);
  EXPECT_EQ(journal.count("zone trigger-exit child"), 1);
  EXPECT_EQ(journal.count("child trigger-exit zone"), 0);
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 0.2f), std::vector<Collider*>{zone->getComponent<Collider>()});
}

TEST_F(PhysicsContacts, DeactivatingAnObjectReportsExitAndReactivatingEntersAgain) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* b = ball("ball", Vec3(0, 0, 0), 0.5f, true);
  log(zone);
  log(b);
  steps(2);
  // Deactivation takes effect at once: the exit is logged and the collider is out of the world
  // before another step runs. Coming back counts as a new contact, so the step after reactivation
  // brings the total of enters to 2.
  b->setActive(false);
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 1);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 0);  // an inactive object hears nothing
  EXPECT_FALSE(b->getComponent<Collider>()->inWorld());
  steps(2);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), 2);
  b->setActive(true);
  steps(1);
  EXPECT_EQ(journal.count("zone trigger-enter ball"), 2);
}

// Unlike destroying or deactivating, disabling only the collider leaves both objects alive and
// active, so both sides are told of the exit, and within the call itself. Enabling it again starts
// a fresh contact with a second enter.
TEST_F(PhysicsContacts, DisablingATriggerColliderReportsExitToBothSides) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* b = ball("ball", Vec3(0, 0, 0), 0.5f, true);
  log(zone);
  log(b);
  steps(2);
  zone->getComponent<Collider>()->setEnabled(false);
  EXPECT_EQ(journal.count("ball trigger-exit zone"), 1);
  EXPECT_EQ(journal.count("zone trigger-exit ball"), 1);
  steps(2);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), 2);
  zone->getComponent<Collider>()->setEnabled(true);
  steps(1);
  EXPECT_EQ(journal.count("zone trigger-enter ball"), 2);
}

// Disabling a component does not cut it off from contact callbacks, for triggers and collisions
// alike. The crate's underside starts at y -9.5, half a metre above the floor, so it lands after
// about 16 of the 40 steps.
TEST_F(PhysicsContacts, ContactsReachDisabledComponents) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  ball("ball", Vec3(0, 0, 0), 0.5f, true);
  floor(-10.0f);
  GameObject* crate = make("crate", Vec3(0, -9.0f, 0));
  crate->addComponent<BoxCollider>(Vec3(1.0f));
  crate->addComponent<Rigidbody>();
  log(zone)->setEnabled(false);
  log(crate)->setEnabled(false);
  steps(40);
  EXPECT_EQ(journal.count("zone trigger-enter ball"), 1);
  EXPECT_EQ(journal.count("zone trigger-stay ball"), 40);
  EXPECT_EQ(journal.count("crate collision-enter floor"), 1);
}

// The two sides are named differently on purpose. The car, which holds the rigidbody, receives the
// callback although the collider is on its door, while the zone is told about the door, the object
// that owns the collider.
TEST_F(PhysicsContacts, ContactsReachTheRigidbodyObjectOfAChildCollider) {
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(4, 4, 4), true);
  GameObject* car = make("car", Vec3(0, 0, 0));
  car->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* door = rt.createObject("door", car);
  door->addComponent<BoxCollider>(Vec3(1.0f));
  log(car);
  log(zone);
  steps(1);
  EXPECT_EQ(journal.count("car trigger-enter zone"), 1);
  EXPECT_EQ(journal.count("zone trigger-enter door"), 1);
}

// [SECTION] collisions

TEST_F(PhysicsContacts, FallingBoxEntersCollisionWithTheFloorOnceAndExitsWhenLifted) {
  // The crate's underside starts at 1.5 m, so it lands at about sqrt(2 x 9.81 x 1.5) = 5.4 m/s and
  // comes to rest with its centre at 0.5, half its height.
  floor();
  GameObject* crate = make("crate", Vec3(0, 2, 0));
  crate->addComponent<BoxCollider>(Vec3(1.0f));
  auto* rb = crate->addComponent<Rigidbody>();
  rb->setMass(5.0f);
  auto* crateLog = log(crate);
  steps(100);
  EXPECT_EQ(journal.count("crate collision-enter floor"), 1);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);

  // The crate hit the floor falling at about 5 m/s; contacts push it up.
  const Collision& c = crateLog->lastEnter;
  // The collision is seen from the crate's side: gameObject and rigidbody describe the other
  // party, and the floor has no rigidbody, while thisCollider is the crate's own. The relative
  // velocity points down, and the normal points from the floor towards the crate.
  EXPECT_EQ(c.gameObject->name(), "floor");
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.thisCollider, crate->getComponent<Collider>());
  EXPECT_LT(c.relativeVelocity.y, -1.0f);
  ASSERT_FALSE(c.contacts.empty());
  EXPECT_GT(c.contacts[0].normal.y, 0.9f);
  EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.1f);

  // Setting the transform teleports a dynamic body. The next step must notice that the pair has
  // parted and report the exit.
  crate->transform().setPosition(Vec3(0, 10, 0));
  steps(1);
  EXPECT_EQ(journal.count("crate collision-exit floor"), 1);
}

// Neither side is a dynamic body, yet the pair must still report a collision. The prop's face is
// at x -0.5 and the ball's radius is 0.5, so they meet when the centre reaches -1, after about 20
// moves. The mover ends at the prop's centre, still overlapping, hence no exit.
TEST_F(PhysicsContacts, KinematicBodyEntersCollisionWithAStaticProp) {
  GameObject* prop = staticBox("prop", Vec3(0, 0, 0), Vec3(1, 1, 1));
  GameObject* mover = ball("mover", Vec3(-3, 0, 0), 0.5f, true);
  log(prop);
  for (int i = 0; i < 30; ++i) {
    mover->transform().translate(Vec3(0.1f, 0, 0));
    steps(1);
  }
  EXPECT_EQ(journal.count("prop collision-enter mover"), 1);
  EXPECT_EQ(journal.count("prop collision-exit mover"), 0);
  // Kinematic bodies go where they are put.
  EXPECT_NEAR(mover->transform().position().x, 0.0f, 1e-4f);
}

// The trigger encloses the solid box, so they overlap from the start. Gravity is off so that any
// drift from the origin could only come from the two colliders pushing on each other.
TEST_F(PhysicsContacts, CollidersOfOneObjectNeverTouchEachOther) {
  GameObject* car = make("car", Vec3(0, 0, 0));
  car->addComponent<BoxCollider>(Vec3(2, 1, 4));
  car->addComponent<BoxCollider>(Vec3(3, 2, 5))->isTrigger = true;
  car->addComponent<Rigidbody>()->setUseGravity(false);
  log(car);
  steps(5);
  EXPECT_TRUE(journal.events.empty());
  // The solid box drives the body and the trigger rides along without pushing it.
  EXPECT_NEAR(glm::length(car->transform().position()), 0.0f, 1e-4f);
}

// [SECTION] queries

TEST_F(PhysicsQueries, OverlapSphereFindsAllTouchingCollidersIncludingTheCallersOwn) {
  // The house's near face is 1 m away and the food's 1.25 m, both inside the 2 m sphere, while the
  // nearest face of "far" is at 9.5 m. The character controller stands at the sphere's centre and
  // must be returned like any other collider.
  GameObject* dino = make("dino", Vec3(0, 0, 0));
  auto* own = dino->addComponent<CharacterController>();
  auto* house = staticBox("house", Vec3(1.5f, 0, 0), Vec3(1, 1, 1))->getComponent<Collider>();
  auto* food = staticBox("food", Vec3(0, 0, -1.5f), Vec3(0.5f), true)->getComponent<Collider>();
  staticBox("far", Vec3(10, 0, 0), Vec3(1, 1, 1));
  auto* crate = ball("crate", Vec3(-1.5f, 0, 0))->getComponent<Collider>();

  std::vector<Collider*> hits = physics->overlapSphere(Vec3(0.0f), 2.0f);
  // Both lists are sorted by address so that the comparison does not depend on the order in which
  // the query finds its hits.
  std::sort(hits.begin(), hits.end());
  std::vector<Collider*> expected{own, house, food, crate};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(hits, expected);

  const auto solid = physics->overlapSphere(Vec3(0.0f), 2.0f, ~0u, TriggerQuery::Ignore);
  EXPECT_EQ(std::count(solid.begin(), solid.end(), food), 0);
  EXPECT_EQ(solid.size(), 3u);
}

// The two boxes coincide, so nothing but the layer can tell them apart. A mask of 0 selects no
// layer and finds nothing.
TEST_F(PhysicsQueries, OverlapSphereHonoursTheLayerMask) {
  GameObject* a = staticBox("a", Vec3(0, 0, 0), Vec3(1.0f));
  GameObject* b = staticBox("b", Vec3(0, 0, 0), Vec3(1.0f));
  b->setLayer(8);
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 0.5f, layerBit(8)), std::vector<Collider*>{b->getComponent<Collider>()});
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 0.5f, ~layerBit(8)), std::vector<Collider*>{a->getComponent<Collider>()});
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 0.5f, 0u), std::vector<Collider*>{});
}

TEST_F(PhysicsQueries, QueriesSeeObjectsMovedInAnEarlierFrameOrAfterASync) {
  GameObject* a = staticBox("a", Vec3(0, 0, 0), Vec3(1.0f));
  const std::vector<Collider*> justA{a->getComponent<Collider>()};
  // At 0.01 s this frame is shorter than the 0.02 s fixed step, so the box must be found without
  // any step having run.
  rt.frame(0.01f);  // no fixed step in this frame
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 0.5f), justA);
  a->transform().setPosition(Vec3(50, 0, 0));
  EXPECT_EQ(physics->overlapSphere(Vec3(50, 0, 0), 0.5f), std::vector<Collider*>{});  // same frame: not yet
  physics->syncTransforms();
  EXPECT_EQ(physics->overlapSphere(Vec3(50, 0, 0), 0.5f), justA);
  a->transform().setPosition(Vec3(-50, 0, 0));
  // The time carried over is now 0.01 + 0.005 = 0.015 s, still short of a fixed step. The move
  // must therefore reach the world through the frame itself, not through a simulation step.
  rt.frame(0.005f);
  EXPECT_EQ(physics->overlapSphere(Vec3(-50, 0, 0), 0.5f), justA);
}

// A negative radius gives an empty result and a log message naming the function, even though a box
// lies at the query point. The capture has to exist before the call to catch that message.
TEST_F(PhysicsQueries, OverlapSphereRejectsANegativeRadius) {
  staticBox("a", Vec3(0, 0, 0), Vec3(1.0f));
  LogCapture logs;
  EXPECT_TRUE(physics->overlapSphere(Vec3(0.0f), -1.0f).empty());
  EXPECT_TRUE(logs.contains("overlapSphere"));
}

TEST_F(PhysicsQueries, RaycastIgnoresLayersOutsideTheMask) {
  GameObject* roof = staticBox("roof", Vec3(0, 5, 0), Vec3(4, 1, 4));
  GameObject* ground = staticBox("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
  ground->setLayer(8);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), std::numeric_limits<float>::infinity(), ~0u, &hit));
  EXPECT_EQ(hit.collider, roof->getComponent<Collider>());
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

  ASSERT_TRUE(physics->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), std::numeric_limits<float>::infinity(), 256u, &hit));
  EXPECT_EQ(hit.collider, ground->getComponent<Collider>());
  EXPECT_EQ(hit.gameObject(), ground);
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);

  EXPECT_FALSE(physics->raycast(Vec3(0, 10, 0), Vec3(0, -1, 0), std::numeric_limits<float>::infinity(), layerBit(3)));
}

TEST_F(PhysicsQueries, RaycastRespectsDistanceAndReachesFarWithoutOne) {
  GameObject* wall = staticBox("wall", Vec3(5000, 0, 0), Vec3(1, 10, 10));
  RaycastHit hit;
  EXPECT_FALSE(physics->raycast(Vec3(0.0f), Vec3(1, 0, 0), 100.0f, ~0u, &hit));
  // The direction has length 3, yet the distance must come back in world units: 5000 less half the
  // wall's thickness is 4999.5. A direction of zero length, tried at the end, is a miss.
  ASSERT_TRUE(physics->raycast(Vec3(0.0f), Vec3(3, 0, 0), std::numeric_limits<float>::infinity(), ~0u, &hit));
  EXPECT_EQ(hit.gameObject(), wall);
  EXPECT_NEAR(hit.distance, 4999.5f, 0.05f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  EXPECT_FALSE(physics->raycast(Vec3(0.0f), Vec3(0.0f), 10.0f));
}

// The trigger's near face is at z 2 and the ball's at 5.5, so the zone is hit first unless
// triggers are ignored. The second hit also carries the ball's rigidbody.
TEST_F(PhysicsQueries, RaycastCanSkipTriggersAndSeesRigidbodies) {
  staticBox("zone", Vec3(0, 0, 3), Vec3(2.0f), true);
  GameObject* b = ball("ball", Vec3(0, 0, 6), 0.5f, true);
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast(Vec3(0.0f), Vec3(0, 0, 1), 50.0f, ~0u, &hit));
  EXPECT_EQ(hit.gameObject()->name(), "zone");
  ASSERT_TRUE(physics->raycast(Vec3(0.0f), Vec3(0, 0, 1), 50.0f, ~0u, &hit, TriggerQuery::Ignore));
  EXPECT_EQ(hit.gameObject(), b);
  EXPECT_EQ(hit.rigidbody, b->getComponent<Rigidbody>());
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
}

// No frame or sync runs between the switch and the queries, so disabling and enabling must each
// take effect immediately. This differs from moving a transform, which needs one of the two.
TEST_F(PhysicsQueries, DisabledCollidersAreInvisibleToQueries) {
  GameObject* a = staticBox("a", Vec3(0, 0, 0), Vec3(1.0f));
  auto* col = a->getComponent<Collider>();
  col->setEnabled(false);
  EXPECT_TRUE(physics->overlapSphere(Vec3(0.0f), 1.0f).empty());
  EXPECT_FALSE(physics->raycast(Vec3(0, 5, 0), Vec3(0, -1, 0)));
  col->setEnabled(true);
  EXPECT_EQ(physics->overlapSphere(Vec3(0.0f), 1.0f).size(), 1u);
  EXPECT_TRUE(physics->raycast(Vec3(0, 5, 0), Vec3(0, -1, 0)));
}

// The ray at z 1.5 misses a box reaching 0.5 but hits one reaching 2, whose top is at y 2. The
// size is a plain field, so the sync has to discover the change. Scaling by 0.5 then halves the
// reach to 1, which is why the last ray moves in to z 0.5.
TEST_F(PhysicsQueries, ChangingAColliderSizeTakesEffect) {
  GameObject* a = staticBox("a", Vec3(0, 0, 0), Vec3(1.0f));
  EXPECT_FALSE(physics->raycast(Vec3(0, 5, 1.5f), Vec3(0, -1, 0)));
  a->getComponent<BoxCollider>()->size = Vec3(4.0f);
  physics->syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast(Vec3(0, 5, 1.5f), Vec3(0, -1, 0), 100.0f, ~0u, &hit));
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  a->transform().setLocalScale(Vec3(0.5f));
  rt.frame(0.005f);
  ASSERT_TRUE(physics->raycast(Vec3(0, 5, 0.5f), Vec3(0, -1, 0), 100.0f, ~0u, &hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
}

// The lookup returns null for a runtime without a physics system, so callers have to be ready for
// that.
TEST_F(PhysicsQueries, PhysicsSystemOfFindsTheRuntimesSystem) {
  EXPECT_EQ(PhysicsSystem::of(rt), physics);
  Runtime bare;
  EXPECT_EQ(PhysicsSystem::of(bare), nullptr);
}

TEST_F(PhysicsContacts, SphereAgainstBoxTouchesOnFacesEdgesAndCornersButNotJustOutside) {
  // A 2 x 2 x 2 trigger box at the origin and a kinematic ball of radius 0.5 placed around it.
  struct Case {
    const char* where;
    Vec3 centre;
    bool touches;
  };
  // Offsets are split evenly over the axes, so the centre lies 0.45 from the edge or corner, just
  // within the radius of 0.5. The outside corner is 0.55 away, yet each coordinate is only about
  // 1.32, below 1.5, so a test of bounds alone would wrongly call it a touch.
  const float edge = 1.0f + 0.45f / std::sqrt(2.0f);
  const float corner = 1.0f + 0.45f / std::sqrt(3.0f);
  const float outsideCorner = 1.0f + 0.55f / std::sqrt(3.0f);  // inside the box's bounds grown by the radius
  const Case cases[] = {
      {"centre", {0, 0, 0}, true},
      {"face", {1.4f, 0, 0}, true},
      {"edge", {edge, edge, 0}, true},
      {"corner", {corner, -corner, corner}, true},
      {"outside face", {1.6f, 0, 0}, false},
      {"outside corner", {outsideCorner, outsideCorner, outsideCorner}, false},
  };
  staticBox("zone", Vec3(0.0f), Vec3(2.0f), true);
  for (const Case& c : cases) {
    GameObject* b = ball("ball", c.centre, 0.5f, true);
    log(b);
    // Every ball has the same name, so entries from the previous case would be counted again
    // without this.
    journal.events.clear();
    steps(1);
    EXPECT_EQ(journal.count("ball trigger-enter zone"), c.touches ? 1 : 0) << c.where;
    rt.destroyImmediate(b);
  }
}

TEST_F(PhysicsContacts, ManyBodiesInOneTriggerEachGetOneEnterAStayPerStepAndOneExit) {
  // The balls sit 1 m apart with radius 0.3, leaving gaps of 0.4, so each pairs with the zone
  // independently of its neighbours.
  GameObject* zone = staticBox("zone", Vec3(0, 0, 0), Vec3(10, 4, 10), true);
  std::vector<GameObject*> balls;
  for (int i = 0; i < 6; ++i)
    balls.push_back(ball("ball" + std::to_string(i), Vec3(static_cast<float>(i) - 2.5f, 0, 0), 0.3f, true));
  log(zone);
  steps(10);
  for (int i = 0; i < 6; ++i) {
    const std::string who = "ball" + std::to_string(i);
    EXPECT_EQ(journal.count("zone trigger-enter " + who), 1) << who;
    EXPECT_EQ(journal.count("zone trigger-stay " + who), 10) << who;
  }
  // Every other ball leaves in the same step; the rest stay.
  for (int i = 0; i < 6; i += 2) balls[static_cast<size_t>(i)]->transform().setPosition(Vec3(0, 50, 0));
  // Cleared after the moves but before the step, so the journal holds just what that one step
  // reports. The comparison that follows fixes the order of the exits as well as their number.
  journal.events.clear();
  steps(1);
  EXPECT_EQ(kindsFor(journal, "zone trigger-exit"),
            (std::vector<std::string>{"zone trigger-exit ball0", "zone trigger-exit ball2", "zone trigger-exit ball4"}));
  for (int i = 1; i < 6; i += 2) EXPECT_EQ(journal.count("zone trigger-stay ball" + std::to_string(i)), 1);
  steps(5);
  EXPECT_EQ(kindsFor(journal, "zone trigger-exit").size(), 3u);
  EXPECT_EQ(kindsFor(journal, "zone trigger-enter").size(), 0u);
}

// A still body is not re-read each step; every way game code can still move one must reach
// the world.
TEST_F(PhysicsQueries, AStillBodyFollowsEveryWayItsTransformOrShapeIsMoved) {
  // Each case pairs one way of moving the box with the world position where its collider should
  // then be found.
  struct Case {
    const char* what;
    std::function<void(GameObject& box, GameObject& parent)> move;
    Vec3 nowAt;
  };
  // The box starts at local (5, 0, 0) under a parent at the origin. A 90 degree turn about y
  // carries that to (0, 0, -5), a parent scale of 3 stretches it to (15, 0, 0), and a collider
  // centre of (0, 9, 0) shifts the shape while the transform stays put.
  const std::vector<Case> cases = {
      {"its position", [](GameObject& b, GameObject&) { b.transform().setPosition(Vec3(20, 0, 0)); }, Vec3(20, 0, 0)},
      {"its parent's position", [](GameObject&, GameObject& p) { p.transform().setPosition(Vec3(0, 0, 30)); },
       Vec3(5, 0, 30)},
      {"its parent's turn", [](GameObject&, GameObject& p) { p.transform().setLocalEulerAngles(Vec3(0, 90, 0)); },
       Vec3(0, 0, -5)},
      {"its parent's scale", [](GameObject&, GameObject& p) { p.transform().setLocalScale(Vec3(3.0f)); },
       Vec3(15, 0, 0)},
      {"its collider's centre", [](GameObject& b, GameObject&) { b.getComponent<BoxCollider>()->center = Vec3(0, 9, 0); },
       Vec3(5, 9, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* parent = make(std::string("parent of ") + c.what, Vec3(0.0f));
    GameObject* box = rt.createObject(std::string("box by ") + c.what, parent);
    box->transform().setLocalPosition(Vec3(5, 0, 0));
    box->addComponent<BoxCollider>(Vec3(1.0f));
    const std::vector<Collider*> justBox{box->getComponent<Collider>()};
    for (int i = 0; i < 3; ++i) rt.frame(0.02f);  // settled: steps that find nothing moved
    ASSERT_EQ(physics->overlapSphere(Vec3(5, 0, 0), 0.2f), justBox);
    c.move(*box, *parent);
    rt.frame(0.02f);
    EXPECT_EQ(physics->overlapSphere(c.nowAt, 0.2f), justBox);
    // The old place must be empty as well, which would catch a stale copy of the shape left
    // behind. Even the box scaled to 3 m, spanning x 13.5 to 16.5, is well clear of it.
    EXPECT_EQ(physics->overlapSphere(Vec3(5, 0, 0), 0.2f), std::vector<Collider*>{});
    // Every case starts at (5, 0, 0), so the box has to go, along with its parent, before the next
    // one expects to find only its own collider there.
    rt.destroyImmediate(parent);
  }
}
