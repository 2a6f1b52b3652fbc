/*
 * Checks calling component operations by name, first on one component and then as messages sent to
 * objects. A direct call reports a status after matching the arguments to the operation's
 * parameters. A message goes to the components of an object, or also to its parents, and returns
 * how many received it.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/core/TestComponents.h"

using namespace stomp;
using stomp::testing::Counter;

TEST(Operations, CallChecksAndCoercesArguments) {
  Runtime rt;
  auto* c = rt.createObject("a")->addComponent<Counter>();
  struct Case {
    const char* op;
    Args args;
    CallStatus want;
  };
  // All cases run on the same component, so the totals checked afterwards also prove that rejected
  // calls changed nothing.
  const std::vector<Case> cases = {
      {"add", {3}, CallStatus::Ok},
      {"scale", {2}, CallStatus::Ok},             // int widens to float
      {"scale", {0.5f}, CallStatus::Ok},
      {"flag", {1}, CallStatus::Ok},              // 0/1 reads as bool
      {"flag", {2}, CallStatus::BadArguments},
      {"add", {0.5f}, CallStatus::BadArguments},  // float never narrows to int
      {"add", {}, CallStatus::BadArguments},
      {"add", {1, 2}, CallStatus::BadArguments},
      {"say", {std::string("hi")}, CallStatus::Ok},
      {"say", {3}, CallStatus::BadArguments},
      {"moveTo", {Vec3(1, 2, 3)}, CallStatus::Ok},
      {"nosuch", {}, CallStatus::NoSuchOperation},
  };
  for (const auto& k : cases) EXPECT_EQ(c->call(k.op, k.args), k.want) << k.op;
  // Only the call with 3 was accepted; 0.5, no argument and two arguments were all refused.
  EXPECT_EQ(c->total, 3);
  EXPECT_FLOAT_EQ(c->factor, 1.0f);  // 2 × 0.5
  // A single entry, because the value 2 was refused as a bool.
  EXPECT_EQ(c->flags, std::vector<bool>{true});
  EXPECT_EQ(c->said, std::vector<std::string>{"hi"});
  EXPECT_EQ(c->transform().position(), Vec3(1, 2, 3));
}

TEST(Messages, ReachEveryComponentOfTheObjectThatHasTheOperation) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* c1 = o->addComponent<Counter>();
  auto* c2 = o->addComponent<Counter>();
  // Two components of the same type both receive it, so the result is 2 and the totals add up to
  // 4.
  EXPECT_EQ(rt.sendMessage(*o, "add", {2}), 2);
  EXPECT_EQ(c1->total + c2->total, 4);
}

TEST(Messages, UpwardsReachesParentsToo) {
  Runtime rt;
  GameObject* root = rt.createObject("root");
  GameObject* mid = rt.createObject("mid", root);
  GameObject* leaf = rt.createObject("leaf", mid);
  auto* top = root->addComponent<Counter>();
  auto* own = leaf->addComponent<Counter>();
  // The object in the middle has no Counter. It is passed over without ending the climb, so leaf
  // and root make 2.
  EXPECT_EQ(rt.sendMessageUpwards(*leaf, "ApplyDamage", {5.0f}, MessageOptions::DontRequireReceiver), 2);
  EXPECT_FLOAT_EQ(top->damage, 5.0f);
  EXPECT_FLOAT_EQ(own->damage, 5.0f);
}

TEST(Messages, AMissingRequiredReceiverIsLoggedAsAnErrorOnly) {
  Runtime rt;
  LogCapture log;
  GameObject* o = rt.createObject("house");
  // The optional message goes first because the capture keeps its lines: after the required one,
  // the check for no error could not pass.
  EXPECT_EQ(rt.sendMessageUpwards(*o, "ApplyDamage", {1.0f}, MessageOptions::DontRequireReceiver), 0);
  EXPECT_FALSE(log.contains("error"));
  EXPECT_EQ(rt.sendMessage(*o, "ApplyDamage", {1.0f}), 0);
  EXPECT_TRUE(log.contains("error: message ApplyDamage to house has no receiver"));
}

TEST(Messages, AnInactiveObjectReceivesNothing) {
  Runtime rt;
  GameObject* o = rt.createObject("a");
  auto* c = o->addComponent<Counter>();
  // The Counter does have the operation, so the result of 0 comes from the object being inactive.
  o->setActive(false);
  EXPECT_EQ(rt.sendMessage(*o, "add", {1}, MessageOptions::DontRequireReceiver), 0);
  EXPECT_EQ(c->total, 0);
}
