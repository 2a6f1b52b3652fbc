/*
 * Knocks down a walking character by calling vypni directly and follows it through its ten
 * seconds. The state machine's health, the navigation agent, the visible body parts and the
 * position are checked together, because a character that kept walking while hidden would come
 * back in the wrong place.
 */
#include "rampage/vypniPostavu.h"

#include <gtest/gtest.h>

#include "platform/ai/AiWorld.h"
#include "platform/ai/WanderState.h"

using namespace stomp;
using stomp::testing::AiWorld;

TEST(vypniPostavu, KnockedDownTheStateMachinesHealthIsZeroAndTheAgentStandsUntilItIsBackAfterTenSeconds) {
  AiWorld w;
  GameObject* home = w.rt.createObject("Home");
  home->transform().setPosition(Vec3(-10, 0, -10));
  w.rt.beginBuild();
  GameObject* ped = w.character(Vec3(-10, 0, -10), "Man");
  ped->setParent(home);
  auto* walk = AiWorld::states(ped)->addComponent<WanderState>();
  // A short rest makes the character set off almost at once, so it is more than one unit from home
  // within the 3 s before the knock-down.
  walk->restMin = walk->restMax = 0.1f;
  auto* fsm = ped->getComponent<AIStateMachine>();
  // Set inside the build bracket, so the state machine has its first state when the build ends.
  fsm->initialState = walk;
  GameObject* body = w.rt.createObject("Body", ped);
  w.rt.createObject("Torso", body);
  w.rt.createObject("Head", body);
  auto* down = ped->addComponent<vypniPostavu>();
  down->child = body;
  w.rt.endBuild();
  w.run(3.0f);
  ASSERT_GT(glm::distance(ped->transform().position(), home->transform().position()), 1.0f) << "it never walked";

  down->vypni();
  EXPECT_FLOAT_EQ(fsm->health, 0.0f);
  EXPECT_FALSE(body->children()[0]->activeSelf());
  w.run(0.1f);
  const Vec3 lying = ped->transform().position();
  EXPECT_LT(glm::distance(lying, home->transform().position()), 0.3f);
  EXPECT_TRUE(ped->getComponent<NavAgent>()->isStopped());
  // With the 0.1 s above this is 9.6 s after the knock-down, still lying; the next 0.6 s reaches
  // 10.2 s, when health is back at 2.0.
  w.run(9.5f);
  EXPECT_LT(glm::distance(ped->transform().position(), lying), 0.01f) << "walked while down";
  EXPECT_FLOAT_EQ(fsm->health, 0.0f);
  w.run(0.6f);
  EXPECT_FLOAT_EQ(fsm->health, 2.0f);
  EXPECT_TRUE(body->children()[1]->activeSelf());
  w.run(3.0f);
  EXPECT_GT(glm::distance(ped->transform().position(), lying), 1.0f) << "did not walk on once up";
}
