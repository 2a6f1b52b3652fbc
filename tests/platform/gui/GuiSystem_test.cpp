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
