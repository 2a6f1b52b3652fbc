// Registration of named operations.
#include "platform/core/Operations.h"

#include <gtest/gtest.h>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// The two methods count separately, so a test can tell by calling "hit" which of its two
// registrations is in force.
class Twice : public Component {
  STOMP_COMPONENT(Twice)
 public:
  static void registerOperations(OperationBuilder<Twice>& ops) {
    ops.add("hit", &Twice::first).addRemote("hit", &Twice::second).add("other", &Twice::second);
  }
  void first() { ++firsts; }
  void second() { ++seconds; }
  int firsts = 0, seconds = 0;
};

class Once : public Component {
  STOMP_COMPONENT(Once)
 public:
  // One method may stand under two names; only the names have to differ.
  static void registerOperations(OperationBuilder<Once>& ops) { ops.add("hit", &Once::hit).addRemote("kick", &Once::hit); }
  void hit() { ++hits; }
  int hits = 0;
};

}  // namespace

TEST(Operations, DistinctNamesRegisterAndOnlyTheRemoteOneIsRemote) {
  const OperationTable& t = operationsOf<Once>();
  ASSERT_EQ(t.all().size(), 2u);
  EXPECT_FALSE(t.find("hit")->remote);
  EXPECT_TRUE(t.find("kick")->remote);
}

#if STOMP_ASSERTS
TEST(OperationsDeathTest, ANameRegisteredTwiceInOneClassIsRefusedAtRegistration) {
  // The "threadsafe" style runs the dying statement in a freshly started process, which holds up
  // better than a bare fork if threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(operationsOf<Twice>(), "\"hit\" is registered twice");
}
#else
TEST(Operations, ANameRegisteredTwiceInOneClassIsRefusedAndTheFirstStays) {
  LogCapture log;
  const OperationTable& t = operationsOf<Twice>();
  EXPECT_TRUE(log.contains("\"hit\" is registered twice"));
  // Three registrations go in and two stay: "hit" bound to first and "other" bound to second.
  ASSERT_EQ(t.all().size(), 2u);
  EXPECT_FALSE(t.find("hit")->remote) << "the refused remote one must not mark the first";
  Runtime rt;
  auto* c = rt.createObject("o")->addComponent<Twice>();
  // Calling by name proves the binding itself, not just the table's size: first runs once and
  // second not at all.
  EXPECT_EQ(c->call("hit"), CallStatus::Ok);
  EXPECT_EQ(c->firsts, 1);
  EXPECT_EQ(c->seconds, 0);
}
#endif
