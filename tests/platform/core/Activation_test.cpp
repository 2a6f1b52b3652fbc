// Tree changes made from activation callbacks, and two runtimes in one process.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

using namespace stomp;

namespace {

// Runs a hook from onEnable or onDisable.
class Hook : public Component {
  STOMP_COMPONENT(Hook)
 public:
  std::function<void(Hook&)> enable, disable;
  void onEnable() override {
    // Calling an empty std::function throws, so a Hook without this callback has to pass over it.
    // The hook runs inside setActive, while the tree is still being walked.
    if (enable) enable(*this);
  }
  void onDisable() override {
    if (disable) disable(*this);
  }
};

}  // namespace

TEST(Activation, AChildThatAddsSiblingsWhenEnabledLeavesTheWalkSound) {
  Runtime rt;
  GameObject* parent = rt.createObject("parent");
  // Switched off before the children exist, so that first's hook runs during setActive(true) below
  // and not when it is added.
  parent->setActive(false);
  GameObject* first = rt.createObject("first", parent);
  GameObject* second = rt.createObject("second", parent);
  int made = 0;
  // Enough new siblings to make the child list move its storage mid-walk.
  first->addComponent<Hook>()->enable = [&](Hook&) {
    for (int i = 0; i < 64; ++i, ++made) rt.createObject("extra" + std::to_string(i), parent);
  };
  parent->setActive(true);
  EXPECT_EQ(made, 64);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_TRUE(second->activeInHierarchy());
  // The two original children and 64 new ones. The new ones must be active as well, although they
  // joined in the middle of the walk.
  ASSERT_EQ(parent->children().size(), 66u);
  for (GameObject* c : parent->children()) EXPECT_TRUE(c->activeInHierarchy()) << c->name();
}

TEST(Activation, AChildThatDetachesItselfWhenDisabledDoesNotHideItsNextSibling) {
  Runtime rt;
  GameObject* parent = rt.createObject("parent");
  GameObject* leaver = rt.createObject("leaver", parent);
  GameObject* next = rt.createObject("next", parent);
  GameObject* last = rt.createObject("last", parent);
  int nextDisabled = 0;
  // Leaving the parent moves next into the list position leaver had, so a walk by plain index
  // would step over it.
  leaver->addComponent<Hook>()->disable = [](Hook& h) { h.gameObject().setParent(nullptr); };
  next->addComponent<Hook>()->disable = [&](Hook&) { ++nextDisabled; };
  parent->setActive(false);
  EXPECT_EQ(leaver->parent(), nullptr);
  EXPECT_FALSE(next->activeInHierarchy()) << "an active child under an inactive parent";
  EXPECT_FALSE(last->activeInHierarchy());
  // Exactly one call: the changed list must neither skip next nor visit it twice.
  EXPECT_EQ(nextDisabled, 1);
  // The remaining children keep their order.
  EXPECT_EQ(parent->children(), (std::vector<GameObject*>{next, last}));
}

TEST(Activation, AChildThatReactivatesItsParentWhenDisabledLeavesEveryChildAsItsParent) {
  Runtime rt;
  GameObject* parent = rt.createObject("parent");
  GameObject* a = rt.createObject("a", parent);
  GameObject* b = rt.createObject("b", parent);
  bool once = false;
  a->addComponent<Hook>()->disable = [&](Hook&) {
    // Limits the hook to one reactivation, so that a further disable of a cannot start the cycle
    // again.
    if (!once) {
      once = true;
      // A full setActive(true) runs nested inside the walk of setActive(false). When control
      // returns to the outer walk, it must not go on to switch b off under a parent that is active
      // again.
      parent->setActive(true);
    }
  };
  parent->setActive(false);
  EXPECT_TRUE(parent->activeInHierarchy());
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_TRUE(b->activeInHierarchy()) << "a child left inactive under an active parent";
}

TEST(Activation, ComponentsAddedFromOnDisableAreSafeAndGetNoStrayCallbacks) {
  Runtime rt;
  GameObject* o = rt.createObject("o");
  int added = 0;
  o->addComponent<Hook>()->disable = [&](Hook& h) {
    // Adding 32 components to the object whose components are being walked is enough to make their
    // storage move. The new Hooks have no callbacks set.
    for (int i = 0; i < 32; ++i, ++added) h.gameObject().addComponent<Hook>();
  };
  int laterDisabled = 0;
  o->addComponent<Hook>()->disable = [&](Hook&) { ++laterDisabled; };
  o->setActive(false);
  // 32 also shows that the first hook ran once; a second run would have made it 64.
  EXPECT_EQ(added, 32);
  // This component comes after the one that adds, so the walk must still reach it after the list
  // has grown.
  EXPECT_EQ(laterDisabled, 1);
  // The two hooks added by the test and the 32 added from the callback.
  EXPECT_EQ(o->components().size(), 34u);
  // The hooks refer to added and laterDisabled, which go out of scope before rt does, so the
  // object is destroyed while both still exist.
  rt.destroyImmediate(o);
}

TEST(LogClock, TwoRuntimesInOneProcessEachLeaveTheClockSoundWhenTheyGo) {
  LogCapture log;
  // Held by pointer so that the test can choose the order in which the runtimes go.
  auto a = std::make_unique<Runtime>();
  auto b = std::make_unique<Runtime>();
  a->frame(0.25f);
  a->frame(0.25f);
  // b was made later but has not stepped, so the line shows a's clock: two frames of 0.25 s.
  Log::info("a stepped");
  b.reset();  // a freed runtime's clock must not be read
  Log::info("after b");
  a->frame(0.25f);
  Log::info("a again");
  a.reset();
  // With both runtimes gone, the stamp falls back to time 0 and frame 0.
  Log::info("none left");
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0], "[t=0.500 f=2] a stepped");
  EXPECT_EQ(log.lines()[1], "[t=0.500 f=2] after b");
  EXPECT_EQ(log.lines()[2], "[t=0.750 f=3] a again");
  EXPECT_EQ(log.lines()[3], "[t=0.000 f=0] none left");
}

// Time and frame number change over together: a shows 0.250 after one frame, b shows 0.375 after
// three of 0.125, and a's second frame brings back its own count at 0.500. These steps are exact
// in binary, so the printed times can be compared as text.
TEST(LogClock, TheClockIsTheRuntimeThatSteppedLast) {
  LogCapture log;
  Runtime a, b;
  a.frame(0.25f);
  Log::info("a");
  b.frame(0.125f);
  b.frame(0.125f);
  b.frame(0.125f);
  Log::info("b");
  a.frame(0.25f);
  Log::info("a");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[t=0.250 f=1] a", "[t=0.375 f=3] b", "[t=0.500 f=2] a"}));
}
