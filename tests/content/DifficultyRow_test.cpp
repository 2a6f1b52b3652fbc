/*
 * Builds the difficulty row on a bare page and checks that one toggle is on at a time, medium at
 * first.
 */
#include "content/DifficultyRow.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"

using namespace stomp;

namespace {

struct Row {
  Runtime rt;
  Toggle* t[3];
  Row() {
    GameObject* page = rt.createObject("Page");
    buildDifficultyRow(rt, page, Anchor::BottomLeft, Vec2(0, 0));
    const char* names[3] = {"DifficultyEASY", "DifficultyMEDIUM", "DifficultyHARD"};
    // Order is easy, medium, hard; the tests index by it.
    for (int i = 0; i < 3; ++i) t[i] = rt.find(names[i])->getComponent<Toggle>();
  }
  int onCount() const { return t[0]->isOn() + t[1]->isOn() + t[2]->isOn(); }
};

}  // namespace

TEST(DifficultyRow, StartsOnMedium) {
  Row r;
  EXPECT_FALSE(r.t[0]->isOn());
  EXPECT_TRUE(r.t[1]->isOn());
  EXPECT_FALSE(r.t[2]->isOn());
}

// A press flips the pressed toggle; the row's bindings then leave exactly that one on.
TEST(DifficultyRow, PressingAToggleLeavesOnlyItOn) {
  Row r;
  const Rect anywhere{0, 0, 10, 10};
  for (int which : {2, 0, 0, 1, 2}) {
    SCOPED_TRACE(which);
    // The press lands inside the rectangle. The repeated 0 presses a toggle already on, whose flip
    // to off the bindings must undo.
    r.t[which]->pointerUp(Vec2(5), anywhere, true);
    EXPECT_TRUE(r.t[which]->isOn()) << "pressing the one that is on keeps it on";
    EXPECT_EQ(r.onCount(), 1);
  }
}
