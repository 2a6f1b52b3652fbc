/*
 * Bakes navigation surfaces from simple boxes, then lets agents walk on them. Most tests use
 * AiWorld, a 40 x 40 ground with a 6 x 6 house at the origin, and step it in frames of 1/60 s. An
 * agent test first runs 0.1 s so that the agent joins the crowd, then sets a destination, which
 * stays pending until later frames have worked out the path. Positions, path status and velocity
 * are read back between those steps.
 */
#include "platform/ai/NavMesh.h"

#include <gtest/gtest.h>

#include "AiWorld.h"
#include "platform/core/Random.h"

using namespace stomp;
using stomp::testing::AiWorld;
using stomp::testing::insideHouse;

TEST(NavMeshBake, CarvesHousesOutOfTheGroundWithRoomForTheAgent) {
  AiWorld w;
  const NavMesh& mesh = *w.crowd->mesh();
  struct Case {
    Vec3 p;
    bool walkable;
  };
  // The house reaches 3 from the origin on x and z, so 2.9 is just inside its walls and 4.5 leaves
  // 1.5 clear for the agent. The ground ends at 20, which puts z = 30 off it.
  const std::vector<Case> cases = {
      {{10, 0, 10}, true},    {{-15, 0, 5}, true},  {{0, 0, 5}, true},     // open ground
      {{0, 0, 0}, false},     {{2.9f, 0, 0}, false},                       // inside the house
      {{2.9f, 0, 2.9f}, false}, {{-2.9f, 0, 0}, false},
      {{4.5f, 0, 0}, true},     {{0, 0, -4.5f}, true},                     // a step outside its walls
      {{0, 0, 30}, false},                                                 // past the ground's edge
  };
  for (const auto& c : cases) EXPECT_EQ(mesh.contains(c.p, 0.05f), c.walkable) << c.p.x << "," << c.p.z;
  EXPECT_GT(mesh.polygonCount(), 0);
}

TEST(NavMeshBake, MarkedAreasKeepTheirIdAndRandomPointsHonourIt) {
  Runtime rt;
  // The box is 1 high and centred at -0.5, so its top, the walkable surface, lies at y = 0.
  rt.createObject("Ground")->addComponent<BoxCollider>(Vec3(40, 1, 40), Vec3(0, -0.5f, 0));
  NavBakeInput in = collectStaticGeometry(rt);
  NavPolygon road;
  // A strip 8 wide along the whole x extent of the ground. Its height range from -2 to 2 has to
  // enclose the surface at y = 0 for the area to apply there.
  road.points = {Vec3(-20, 0, -4), Vec3(20, 0, -4), Vec3(20, 0, 4), Vec3(-20, 0, 4)};
  road.yMin = -2;
  road.yMax = 2;
  road.area = kNavAreaRoad;
  in.areas.push_back(road);
  auto mesh = NavMesh::bake(in);
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->areaAt(Vec3(0, 0, 0)), kNavAreaRoad);
  EXPECT_EQ(mesh->areaAt(Vec3(0, 0, 12)), kNavAreaGround);
  Random random;
  for (int i = 0; i < 20; ++i) {
    Vec3 p;
    ASSERT_TRUE(mesh->randomPoint(random, kNavAreaGround, &p));
    // The road's edge is at |z| = 4; 3.9 allows a point right on the border a little rounding.
    EXPECT_GT(std::abs(p.z), 3.9f) << "a pavement point on the road";
  }
}

TEST(NavMeshBake, NothingToWalkOnIsAnErrorNotAMesh) {
  std::string error;
  // Empty input gives a null mesh and fills in the error text, so callers have to test the result
  // before using it.
  EXPECT_FALSE(NavMesh::bake(NavBakeInput{}, NavBakeSettings{}, &error));
  EXPECT_EQ(error, "nothing to walk on");
}

// The straight line from (-8, 0.5) to (8, -0.5) runs through the origin, so an agent that ignored
// the house would be caught inside it.
TEST(NavAgent, WalksAroundTheHouseAndDropsItsPathOnArrival) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-8, 0, 0.5f));
  auto* agent = c->getComponent<NavAgent>();
  w.run(0.1f);
  ASSERT_TRUE(agent->isOnNavMesh());
  agent->setDestination(Vec3(8, 0, -0.5f));
  EXPECT_TRUE(agent->pathPending());
  // While the path is pending the distance is infinite, so a test such as "remaining distance
  // below x" cannot take a fresh order for an arrival.
  EXPECT_TRUE(std::isinf(agent->remainingDistance()));
  bool wentInside = false;
  const bool arrived = w.runUntil(20.0f, [&] {
    // Sampled after each frame and kept with |=, so a single frame inside the walls is enough to
    // fail.
    wentInside |= insideHouse(c->transform().position());
    // Both conditions are needed: a path that is still being worked out must not count as one that
    // was dropped on arrival.
    return !agent->pathPending() && !agent->hasPath();
  });
  ASSERT_TRUE(arrived);
  EXPECT_FALSE(wentInside);
  EXPECT_EQ(agent->pathStatus(), PathStatus::Complete);
  EXPECT_LT(glm::distance(c->transform().position(), Vec3(8, 0, -0.5f)), 0.6f);
  EXPECT_FLOAT_EQ(agent->remainingDistance(), 0.0f);
}

TEST(NavAgent, ADestinationInsideAHouseGivesAPartialPathAndKeepsTheOldStatusWhilePending) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-8, 0, 8));
  auto* agent = c->getComponent<NavAgent>();
  w.run(0.1f);
  // The centre of the house is not walkable, yet the surface around it is near enough for a path
  // that leads part of the way.
  agent->setDestination(Vec3(0, 0, 0));
  ASSERT_TRUE(w.runUntil(2.0f, [&] { return !agent->pathPending(); }));
  EXPECT_EQ(agent->pathStatus(), PathStatus::Partial);
  agent->setDestination(Vec3(8, 0, 8));
  EXPECT_TRUE(agent->pathPending());
  EXPECT_EQ(agent->pathStatus(), PathStatus::Partial) << "a pending path reports the last finished one";
  ASSERT_TRUE(w.runUntil(2.0f, [&] { return !agent->pathPending(); }));
  EXPECT_EQ(agent->pathStatus(), PathStatus::Complete);
}

TEST(NavAgent, FarFromAnySurfaceTheDestinationIsInvalid) {
  AiWorld w;
  auto* agent = w.character(Vec3(-8, 0, 8))->getComponent<NavAgent>();
  w.run(0.1f);
  // Unlike the point inside the house, this one is refused at once: the call returns false, the
  // status changes without a frame and nothing is left pending.
  EXPECT_FALSE(agent->setDestination(Vec3(200, 0, 200)));
  EXPECT_EQ(agent->pathStatus(), PathStatus::Invalid);
  EXPECT_FALSE(agent->pathPending());
}

TEST(NavCrowd, AgentsWalkingIntoEachOtherStepAside) {
  // Without the house the two straight routes are the same line, so the agents meet head-on near
  // the origin.
  AiWorld w(false);
  GameObject* a = w.character(Vec3(-8, 0, 0), "A");
  GameObject* b = w.character(Vec3(8, 0, 0), "B");
  w.run(0.1f);
  a->getComponent<NavAgent>()->setDestination(Vec3(8, 0, 0));
  b->getComponent<NavAgent>()->setDestination(Vec3(-8, 0, 0));
  float closest = 1e9f;
  // The callback returns false throughout, so runUntil goes the full 12 s and serves to sample the
  // gap after each frame.
  w.runUntil(12.0f, [&] {
    closest = std::min(closest, glm::distance(a->transform().position(), b->transform().position()));
    return false;
  });
  // Touching agents would be 0.8 apart, twice the radius; 0.6 tolerates a slight overlap but not a
  // pass through the middle.
  EXPECT_GT(closest, 0.6f) << "two agents of radius 0.4 walked through each other";
  EXPECT_LT(glm::distance(a->transform().position(), Vec3(8, 0, 0)), 1.0f);
  EXPECT_LT(glm::distance(b->transform().position(), Vec3(-8, 0, 0)), 1.0f);
}

TEST(NavAgent, AStoppedAgentKeepsItsPlaceAndGoesOnWhenReleased) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-8, 0, 8));
  auto* agent = c->getComponent<NavAgent>();
  w.run(0.1f);
  agent->setDestination(Vec3(8, 0, 8));
  w.run(1.0f);
  agent->setStopped(true);
  w.run(0.5f);  // it brakes
  const Vec3 held = c->transform().position();
  w.run(2.0f);
  EXPECT_LT(glm::distance(c->transform().position(), held), 0.01f);
  // The destination is not set again, so the agent can only move on if stopping kept its path.
  agent->setStopped(false);
  w.run(2.0f);
  EXPECT_GT(glm::distance(c->transform().position(), held), 2.0f);
}

TEST(NavAgent, ASpeedWrittenWhileWalkingReachesTheCrowdAtOnce) {
  AiWorld w;
  GameObject* c = w.character(Vec3(-15, 0, 12));
  auto* agent = c->getComponent<NavAgent>();
  agent->speed = 1.34f;
  w.run(0.1f);
  // The route at z = 12 is clear of the house and 30 long. The agent covers about 9 of that in
  // this test, so braking for arrival does not disturb the speeds.
  agent->setDestination(Vec3(15, 0, 12));
  w.run(1.5f);
  EXPECT_NEAR(glm::length(agent->velocity()), 1.34f, 0.1f);
  agent->speed = 3.5f;  // what the flee state does
  w.run(1.0f);
  // Measures real movement over one second as well, since velocity() alone could report a speed
  // the character does not reach.
  const Vec3 from = c->transform().position();
  w.run(1.0f);
  const float moved = glm::distance(c->transform().position(), from);
  EXPECT_NEAR(moved, 3.5f, 0.3f);
  EXPECT_NEAR(glm::length(agent->velocity()), 3.5f, 0.2f);
}
