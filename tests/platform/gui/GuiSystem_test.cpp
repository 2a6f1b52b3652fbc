/*
 * Checks how widgets attached to game objects, such as buttons and labels, share the screen with
 * controls drawn from a component's onGUI. The fixture builds an 800 x 600 runtime with one button
 * whose click binding names a method on another object's component. A frame refreshes the widget
 * snapshot, so the tests run one after changing a widget before they look at it again. Presses
 * reach the binding through the mouse or through click() with the button's text.
 */
#include "platform/gui/GuiSystem.h"

#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "RecordingPainter.h"

using namespace stomp;
using stomp::testing::GuiFixture;
using stomp::testing::RecordingPainter;

namespace {
class Counter : public Component {
  STOMP_COMPONENT(Counter)
 public:
  static void registerOperations(OperationBuilder<Counter>& ops) { ops.add("attack", &Counter::attack); }
  void attack() { ++attacks; }
  int attacks = 0;
};

struct GuiSystemTest : ::testing::Test, GuiFixture {
  GameObject* player = rt.createObject("player");
  Counter* counter = player->addComponent<Counter>();
  Button* button = rt.createObject("attack")->addComponent<Button>();
  GuiSystemTest() {
    button->text = "ATTACK";
    button->anchor = Anchor::BottomRight;
    button->size = {100, 100};
    // The binding refers to its target by object handle, component name and operation name, so
    // "attack" must match the name in registerOperations().
    button->onClick = {{player->handle(), "Counter", "attack", {}}};
  }
};
}  // namespace

TEST_F(GuiSystemTest, MousePressAndReleaseOverAWidgetButtonCallsItsBinding) {
  frame();
  mouseClick({750, 550});
  EXPECT_EQ(counter->attacks, 1);
  mouseClick({650, 550});  // beside it
  EXPECT_EQ(counter->attacks, 1);
}

TEST_F(GuiSystemTest, ScriptClickFindsWidgetButtonsByTextOnlyWhileVisible) {
  frame();
  // The press is queued here and reaches the binding in the next frame.
  ASSERT_TRUE(gui->click("ATTACK"));
  frame();
  EXPECT_EQ(counter->attacks, 1);
  button->gameObject().setActive(false);
  frame();
  EXPECT_FALSE(gui->click("ATTACK"));
}

TEST_F(GuiSystemTest, AnImmediateModeControlOverAWidgetTakesThePress) {
  int pauses = 0;
  screen->draw = [&](Gui& g) {
    // This area reaches from (650, 450) to (800, 600) and covers the whole widget button, so the
    // press at (750, 550) lies in both.
    if (g.button({650, 450, 150, 150}, "PAUSE")) ++pauses;
  };
  frame();
  mouseClick({750, 550});
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(counter->attacks, 0);
}

TEST_F(GuiSystemTest, WidgetSnapshotFollowsTheScreenSize) {
  frame();
  ASSERT_EQ(gui->widgets().size(), 1u);
  EXPECT_EQ(gui->widgets()[0].rect, (Rect{700, 500, 100, 100}));
  rt.setScreenSize({1280, 720});
  frame();
  // Anchored bottom right: 1280 - 100 = 1180 and 720 - 100 = 620.
  EXPECT_EQ(gui->widgets()[0].rect, (Rect{1180, 620, 100, 100}));
}

TEST_F(GuiSystemTest, PaintDrawsWidgetsBelowImmediateModeControls) {
  screen->draw = [](Gui& g) { g.box({0, 0, 50, 50}, "over"); };
  frame();
  RecordingPainter p;
  gui->paint(p);
  std::vector<std::string> texts;
  for (const auto& c : p.calls)
    if (c.op == "text") texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ATTACK", "over"}));
}

TEST_F(GuiSystemTest, AClickAfterTheWidgetWasFreedFindsNothing) {
  frame();
  rt.destroy(&button->gameObject());
  frame();  // the last pass still shows the button; the end of this frame frees it
  EXPECT_FALSE(gui->click("ATTACK"));
  RecordingPainter p;
  gui->paint(p);  // nothing left to draw, and nothing freed is touched
  for (const auto& c : p.calls) EXPECT_NE(c.text, "ATTACK");
  frame();
  EXPECT_EQ(counter->attacks, 0);
}

TEST_F(GuiSystemTest, WidgetsDrawByOrderThenByCreationWhateverOrderTheyWokeIn) {
  GameObject* later = rt.createObject("shown later");
  later->setActive(false);
  // Added to an inactive object, so this label wakes only on setActive(true) below.
  auto* first = later->addComponent<Label>();
  first->text = "first";
  auto* second = rt.createObject("shown at once")->addComponent<Label>();
  second->text = "second";
  auto* top = rt.createObject("on top")->addComponent<Label>();
  top->text = "top";
  // Higher orders draw later; the other widgets keep the default and fall back to creation order.
  top->order = 5;
  top->gameObject().setActive(false);
  frame();
  later->setActive(true);  // wakes after "second" but was made before it
  top->gameObject().setActive(true);
  frame();
  std::vector<std::string> texts;
  for (const auto& w : gui->widgets()) texts.push_back(w.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ATTACK", "first", "second", "top"}));
}

TEST_F(GuiSystemTest, AWidgetLeavesTheGuiWhenDisabledOrDestroyed) {
  auto* label = rt.createObject("label")->addComponent<Label>();
  label->text = "SCORE";
  frame();
  ASSERT_EQ(gui->widgets().size(), 2u);
  label->setEnabled(false);
  frame();
  EXPECT_EQ(gui->widgets().size(), 1u);
  label->setEnabled(true);
  frame();
  EXPECT_EQ(gui->widgets().size(), 2u);
  rt.destroy(&label->gameObject());
  frame();
  // The frame before still has the label in its pass and frees it at the end; this one builds the
  // list without it.
  frame();
  EXPECT_EQ(gui->widgets().size(), 1u);
}

TEST_F(GuiSystemTest, TheOverlayLineIsDrawnAboveEverythingUntilCleared) {
  screen->draw = [](Gui& g) { g.box({0, 500, 300, 100}, "panel"); };
  gui->setOverlay("p50=1.000 p99=2.000");
  frame();
  RecordingPainter p;
  gui->paint(p);
  ASSERT_FALSE(p.calls.empty());
  EXPECT_EQ(p.calls.back().op, "text");
  EXPECT_EQ(p.calls.back().text, "p50=1.000 p99=2.000");
  // Takes effect at the next paint, with no frame in between.
  gui->setOverlay({});
  RecordingPainter cleared;
  gui->paint(cleared);
  for (const auto& c : cleared.calls) EXPECT_NE(c.text, "p50=1.000 p99=2.000");
}
