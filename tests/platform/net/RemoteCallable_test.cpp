/*
 * Checks which operations a network caller may run, straight on the operation tables with neither
 * session nor server.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "rampage/Destrukce_domu.h"
#include "support/NetCopy.h"

using namespace stomp;
using namespace stomp::testing;

TEST(RemoteCallable, OnlyOperationsMarkedRemoteRunFromTheNetwork) {
  Runtime rt;
  GameObject* o = rt.createObject("House");
  Noter* n = o->addComponent<Noter>();
  // A refused name must not run at all, which is why the notes below hold only Shake.
  EXPECT_EQ(n->operations().callRemote(*n, "tomenu", {}), CallStatus::NotRemotelyCallable);
  EXPECT_EQ(n->operations().callRemote(*n, "Shake", {}), CallStatus::Ok);
  EXPECT_EQ(n->operations().callRemote(*n, "Nothing", {}), CallStatus::NoSuchOperation);
  EXPECT_EQ(n->notes, (std::vector<std::string>{"Shake"}));
  EXPECT_EQ(n->call("tomenu"), CallStatus::Ok) << "a plain call in the process still works";
}

TEST(RemoteCallable, AHousesThreeCallsAreRemoteAndItsKillIsNot) {
  // Read from the class's table, so no house is built; a missing name would fail at the
  // dereference.
  const OperationTable& t = operationsOf<Destrukce_domu>();
  for (const char* op : {"Shake", "HitDestroy", "KillMP"}) EXPECT_TRUE(t.find(op)->remote) << op;
  EXPECT_FALSE(t.find("Kill")->remote);
}
