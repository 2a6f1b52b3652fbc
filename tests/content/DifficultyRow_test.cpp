/*
 * Builds the difficulty row on a bare runtime and checks its toggles, its caption and what it
 * keeps in the store. Row sets up a page and finds the toggles by name, and the tests press them
 * through pointerUp. The choice is a number from 0 to 2: a press stores it under "obtiznost", and
 * a row built later on the same runtime shows it again.
 */
#include "content/DifficultyRow.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/gui/Widgets.h"
#include "platform/store/PrefsStore.h"
#include "rampage/SelectDifficulty.h"

using namespace stomp;

namespace {

struct Row {
  Runtime rt;
  Toggle* t[3];
  Row() {
    GameObject* page = rt.createObject("Page");
    buildDifficultyRow(rt, page, Anchor::BottomLeft, Vec2(0, 0));
    const char* names[3] = {"DifficultyEASY", "DifficultyMEDIUM", "DifficultyHARD"};
    // The index equals the stored number: pressing t[2], hard, stores 2.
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
  // The second 0 presses a toggle that is already on: the flip turns it off, and the bindings must
  // turn it on again.
  for (int which : {2, 0, 0, 1, 2}) {
    SCOPED_TRACE(which);
    r.t[which]->pointerUp(Vec2(5), anywhere, true);
    EXPECT_TRUE(r.t[which]->isOn()) << "pressing the one that is on keeps it on";
    EXPECT_EQ(r.onCount(), 1);
  }
}

// The row says what the choice changes, keeps it in the store, and shows it again next time.
TEST(DifficultyRow, TellsWhatItChangesAndKeepsTheChoice) {
  Row r;
  r.rt.frame(1.0f / 60.0f);
  Label* caption = r.rt.find("DifficultyText")->getComponent<Label>();
  EXPECT_EQ(caption->text, "MEDIUM: 3:30 TO WRECK THE TOWN");
  const Rect anywhere{0, 0, 10, 10};
  r.t[2]->pointerUp(Vec2(5), anywhere, true);
  EXPECT_EQ(caption->text, "HARD: 3:00 TO WRECK THE TOWN");
  EXPECT_EQ(r.rt.prefs().GetInt("obtiznost"), 2);
  GameObject* again = r.rt.createObject("Again");
  buildDifficultyRow(r.rt, again, Anchor::BottomLeft, Vec2(0, 0));
  r.rt.frame(1.0f / 60.0f);
  Toggle* hard = nullptr;
  // Both rows have a toggle of this name; the grandparent tells the new one apart.
  for (GameObject* o : r.rt.allObjects())
    if (o->name() == "DifficultyHARD" && o->parent() && o->parent()->parent() == again) hard = o->getComponent<Toggle>();
  ASSERT_NE(hard, nullptr);
  EXPECT_TRUE(hard->isOn());
}

TEST(Difficulty, SetsTheGameLength) {
  EXPECT_FLOAT_EQ(gameSeconds(0), 240.0f);
  EXPECT_FLOAT_EQ(gameSeconds(1), 210.0f);
  EXPECT_FLOAT_EQ(gameSeconds(2), 180.0f);
  PrefsStore s;
  EXPECT_EQ(storedDifficulty(s), 1);
  s.SetInt("obtiznost", 7);
  // 7 lies outside 0 to 2 and reads as medium, just as an empty store does.
  EXPECT_EQ(storedDifficulty(s), 1);
  s.SetInt("obtiznost", 0);
  EXPECT_EQ(storedDifficulty(s), 0);
}
