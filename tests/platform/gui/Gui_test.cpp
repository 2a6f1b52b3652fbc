/*
 * Checks the immediate-mode GUI: layout, clicks, text entry, sliders, scrolling, draw order,
 * styles and the text dump. Each test puts a callback in `screen->draw` that describes the whole
 * screen again in each pass, while values such as text or scroll offset live in the test's own
 * variables and are fed back in. A frame runs the callback and records its controls, which
 * control(), click() and typeText() then look up. That is why a frame comes before the first
 * click, and another before its effect is checked.
 */
#include "platform/gui/Gui.h"

#include <gtest/gtest.h>

#include "GuiFixture.h"
#include "RecordingPainter.h"
#include "platform/core/Log.h"

using namespace stomp;
using stomp::testing::GuiFixture;
using stomp::testing::RecordingPainter;

namespace {
struct GuiTest : ::testing::Test, GuiFixture {
  // A lookup that fails adds a non-fatal failure with the dump, since the fatal macros need a
  // function returning void, and hands back an empty static control so that the caller's reference
  // stays valid.
  const GuiControl& control(std::string_view kind, std::string_view text) {
    const GuiControl* c = gui->findControl(kind, text);
    if (!c) ADD_FAILURE() << "no " << kind << " \"" << text << "\"\n" << gui->dump();
    static GuiControl none;
    return c ? *c : none;
  }
};
}  // namespace

TEST_F(GuiTest, LaysOutRowsWithFixedStretchedAndFlexibleParts) {
  screen->draw = [](Gui& g) {
    g.beginArea({100, 50, 400, 300});
    g.space(10);
    g.beginHorizontal();
    g.label("NICK", {.width = 150});
    g.textField("", 15);
    g.space(58);
    g.endHorizontal();
    g.beginHorizontal();
    g.flexibleSpace();
    g.button("CREATE", {.width = 130, .height = 25});
    g.endHorizontal();
    g.endArea();
  };
  frame();
  // Default label and field height: 1.25 x 14 px font plus 4 px padding above and below.
  EXPECT_EQ(control("label", "NICK").rect, (Rect{100, 60, 150, 25.5f}));
  // The field takes what is left of the 400 px row: 400 - 150 - 58 - one 4 px gap = 188. It starts
  // at 100 + 150 + 4 = 254.
  EXPECT_EQ(control("textfield", "").rect, (Rect{254, 60, 188, 25.5f}));
  // The flexible space pushes the button to the right edge: 100 + 400 - 130 = 370. Its row starts
  // one gap below the first: 60 + 25.5 + 4 = 89.5.
  EXPECT_EQ(control("button", "CREATE").rect, (Rect{370, 89.5f, 130, 25}));
}

TEST_F(GuiTest, ColumnsStackWithGapsAndStretchToTheAreaWidth) {
  screen->draw = [](Gui& g) {
    g.beginArea({0, 0, 200, 400});
    g.button("A", {.height = 30});
    g.button("B", {.width = 50, .height = 20});
    g.beginHorizontal("box");
    g.label("row", {.width = 40, .height = 20});
    g.endHorizontal();
    g.endArea();
  };
  frame();
  EXPECT_EQ(control("button", "A").rect, (Rect{0, 0, 200, 30}));
  // One 4 px gap below A: 30 + 4 = 34. B ends at 54, so the boxed row starts at 58.
  EXPECT_EQ(control("button", "B").rect, (Rect{0, 34, 50, 20}));
  // A boxed row is padded by its style (4 px) around its contents.
  EXPECT_EQ(control("group", "").rect, (Rect{0, 58, 200, 28}));
  EXPECT_EQ(control("label", "row").rect, (Rect{4, 62, 40, 20}));
}

TEST_F(GuiTest, RectanglesAreRelativeToTheEnclosingAreaAndWindow) {
  screen->draw = [](Gui& g) {
    g.beginArea({50, 60, 300, 300});
    g.label({5, 5, 100, 20}, "in area");
    g.endArea();
    g.window(7, {200, 100, 300, 200}, [&](int) { g.button({10, 30, 80, 20}, "in window"); }, "Pause");
    g.label({1, 2, 3, 4}, "outside");
  };
  frame();
  EXPECT_EQ(control("label", "in area").rect, (Rect{55, 65, 100, 20}));
  EXPECT_EQ(control("window", "Pause").rect, (Rect{200, 100, 300, 200}));
  // Window origin plus local position: 200 + 10 and 100 + 30.
  EXPECT_EQ(control("button", "in window").rect, (Rect{210, 130, 80, 20}));
  EXPECT_EQ(control("button", "in window").window, 7);
  EXPECT_EQ(control("label", "outside").rect, (Rect{1, 2, 3, 4}));
}

TEST_F(GuiTest, ScriptClickPressesTheButtonOnceInTheNextPass) {
  int pressed = 0;
  screen->draw = [&](Gui& g) {
    if (g.button({10, 10, 100, 30}, "Play")) ++pressed;
    // Applies to the controls after it. The next pass starts enabled again, or the queued press on
    // Play could not count.
    g.enabled = false;
    if (g.button({10, 50, 100, 30}, "Locked")) ++pressed;
  };
  frame();
  EXPECT_TRUE(gui->click("Play"));
  EXPECT_FALSE(gui->click("Locked"));
  EXPECT_FALSE(gui->click("Nowhere"));
  EXPECT_EQ(pressed, 0);
  frame();
  EXPECT_EQ(pressed, 1);
  frame();
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(control("button", "Locked").enabled);
}

TEST_F(GuiTest, MouseClickPressesOnlyWhenReleasedOverTheSameButton) {
  int a = 0, b = 0;
  screen->draw = [&](Gui& g) {
    g.depth = 0;
    if (g.button({10, 10, 100, 30}, "A")) ++a;
    // Overlaps A and sits above it (lower depth is on top).
    g.depth = -1;
    if (g.button({90, 10, 100, 30}, "B")) ++b;
  };
  frame();
  mouseClick({20, 20});
  EXPECT_EQ(a, 1);
  mouseClick({100, 20});  // in both: the top one takes it
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  frame([](Input& in) {
    in.setMousePosition({20, 20});
    in.setMouseButton(MouseButton::Left, true);
  });
  // Released outside A, so the press that began on it is dropped.
  frame([](Input& in) {
    in.setMousePosition({20, 300});
    in.setMouseButton(MouseButton::Left, false);
  });
  EXPECT_EQ(a, 1);
}

TEST_F(GuiTest, TypingRespectsTheMaximumLengthInCharactersAndRaisesTheChangeFlag) {
  std::string nick = "ab";
  std::vector<bool> changed;
  screen->draw = [&](Gui& g) {
    nick = g.textField({10, 10, 200, 25}, nick, 5);
    changed.push_back(g.changed());
  };
  frame();
  ASSERT_TRUE(gui->typeText("cdefg"));
  frame();
  EXPECT_EQ(nick, "abcde");
  frame();
  EXPECT_EQ(changed, (std::vector<bool>{false, true, false}));
  // Cyrillic letters are two bytes each and count as one character.
  nick = "";
  frame();
  ASSERT_TRUE(gui->typeText("Привет!"));
  frame();
  // Five letters, ten bytes: a limit counted in bytes would have cut the text short.
  EXPECT_EQ(nick, "Приве");
  // Removes a whole letter, both bytes of it.
  frame([](Input& in) { in.setKey("Backspace", true); });
  EXPECT_EQ(nick, "Прив");
  EXPECT_EQ(control("textfield", "Прив").text, "Прив");
}

TEST_F(GuiTest, TypingNeedsAFocusedFieldWhenThereAreSeveral) {
  std::string first, second;
  screen->draw = [&](Gui& g) {
    first = g.textField({10, 10, 200, 25}, first, 0);
    second = g.textField({10, 50, 200, 25}, second, 0);
  };
  frame();
  {
    LogCapture log;
    EXPECT_FALSE(gui->typeText("x"));
    EXPECT_TRUE(log.contains("no focused text field"));
  }
  // (20, 60) lies in the second field, which spans y 50 to 75, and gives it the focus.
  mouseClick({20, 60});
  ASSERT_TRUE(gui->typeText("room"));
  frame();
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "room");
  EXPECT_TRUE(control("textfield", "room").focused);
}

TEST_F(GuiTest, ToggleAndSliderChangeTheirValuesAndTheChangeFlag) {
  bool wire = false;
  float scale = 0.05f;
  bool changed = false;
  screen->draw = [&](Gui& g) {
    wire = g.toggle({10, 10, 150, 20}, wire, "Wireframe");
    scale = g.horizontalSlider({100, 490, 120, 20}, scale, 0.05f, 0.5f);
    // Latched, so a change in one pass is still seen after later passes without one.
    changed = changed || g.changed();
  };
  frame();
  ASSERT_TRUE(gui->click("Wireframe"));
  frame();
  EXPECT_TRUE(wire);
  EXPECT_TRUE(changed);
  changed = false;
  // The button stays down, as the next frame sets just the position; that turns the press into a
  // drag.
  frame([](Input& in) {
    in.setMousePosition({130, 500});
    in.setMouseButton(MouseButton::Left, true);
  });
  frame([](Input& in) { in.setMousePosition({220, 500}); });  // dragged past the right end
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_TRUE(changed);
  EXPECT_TRUE(wire);
}

TEST_F(GuiTest, ScrollViewClipsItsContentsAndScrollsWithTheWheel) {
  Vec2 scroll(0.0f);
  screen->draw = [&](Gui& g) {
    g.beginArea({0, 0, 300, 400});
    scroll = g.beginScrollView(scroll, {.width = 300, .height = 100});
    for (int i = 0; i < 10; ++i) g.button("room " + std::to_string(i), {.height = 26});
    g.endScrollView();
    g.endArea();
  };
  frame();
  EXPECT_EQ(control("button", "room 0").rect.y, 0.0f);
  // Rows are 26 + 4 = 30 px apart, so row 3 spans 90 to 116 and crosses the view's lower edge at
  // 100.
  EXPECT_EQ(control("button", "room 3").rect.y, 90.0f);
  EXPECT_TRUE(control("button", "room 3").clipped);
  EXPECT_EQ(control("button", "room 3").clip, (Rect{0, 0, 300, 100}));
  frame([](Input& in) {
    in.setMousePosition({50, 50});
    in.addWheel(-1.0f);
  });
  // One wheel step is 20 px; the 100 steps below would give 2000 more but stop at 296 - 100 = 196.
  EXPECT_FLOAT_EQ(scroll.y, 20.0f);
  frame([](Input& in) { in.addWheel(-100.0f); });
  // Ten 26 px rows with 4 px gaps make 296 px of content in a 100 px view.
  EXPECT_FLOAT_EQ(scroll.y, 196.0f);
  // One more pass feeds the returned offset back in before the rows are checked.
  frame();
  EXPECT_EQ(control("button", "room 0").rect.y, -196.0f);
}

TEST_F(GuiTest, ColoursDepthAndWindowsDecideHowAndInWhatOrderControlsAreDrawn) {
  screen->draw = [](Gui& g) {
    // Lower depth is nearer the viewer, so "front" is painted after "back" though it is declared
    // first; the window comes above both.
    g.depth = -2;
    g.box({0, 0, 10, 10}, "front");
    g.depth = 0;
    g.color = {1, 1, 0, 0.7f};
    g.box({0, 0, 10, 10}, "back");
    g.window(0, {0, 0, 50, 50}, nullptr, "win");
  };
  frame();
  EXPECT_EQ(control("box", "back").content, (Vec4{1, 1, 0, 0.7f}));
  RecordingPainter p;
  gui->paint(p);
  std::vector<std::string> texts;
  for (const auto& c : p.calls)
    if (c.op == "text") texts.push_back(c.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"back", "front", "win"}));
}

TEST_F(GuiTest, StylesComeFromTheSkinAndUnknownOnesAreReported) {
  GuiSkin skin;
  skin.style("guiSKin1").fontSize = 22;
  skin.setFont("ruskyFont");
  screen->draw = [&](Gui& g) {
    g.setSkin(&skin);
    g.button({0, 0, 10, 10}, "big", "guiSKin1");
    g.label({0, 0, 10, 10}, "odd", "noSuchStyle");
  };
  LogCapture log;
  frame();
  EXPECT_EQ(control("button", "big").style.fontSize, 22.0f);
  // The style sets no font itself, so the skin's font shows here.
  EXPECT_EQ(control("button", "big").style.font, "ruskyFont");
  EXPECT_TRUE(log.contains("noSuchStyle"));
}

TEST_F(GuiTest, UnbalancedGroupsAreReportedAndTheNextPassIsClean) {
  bool broken = true;
  screen->draw = [&](Gui& g) {
    g.beginVertical();
    g.label("x");
    if (!broken) g.endVertical();
  };
  LogCapture log;
  frame();
  EXPECT_TRUE(log.contains("not ended"));
  // Cleared so that the second check sees only messages from the balanced pass.
  log.clear();
  broken = false;
  frame();
  EXPECT_FALSE(log.contains("not ended"));
}

TEST_F(GuiTest, DumpListsControlsAndVisibleWidgets) {
  screen->draw = [](Gui& g) { g.button({10, 20, 100, 30}, "Play"); };
  auto* l = rt.createObject("score")->addComponent<Label>();
  l->text = "SCORE: 5";
  l->anchor = Anchor::TopRight;
  l->size = {200, 40};
  auto* hidden = rt.createObject("hidden")->addComponent<Label>();
  hidden->text = "secret";
  hidden->gameObject().setActive(false);
  frame();
  const std::string d = gui->dump();
  EXPECT_NE(d.find("button rect=(10,20,100,30) text=\"Play\" enabled=true\n"), std::string::npos) << d;
  // Anchored top right on an 800 px wide screen: 800 - 200 = 600.
  EXPECT_NE(d.find("widget label rect=(600,0,200,40) text=\"SCORE: 5\" enabled=true\n"), std::string::npos) << d;
  EXPECT_EQ(d.find("secret"), std::string::npos) << d;
}
