/*
 * Exercises the GUI widgets without a window: widgets are driven by direct calls such as press,
 * setValue or pointerUp, and sprites draw into a recording painter. Most button, slider and toggle
 * tests route their events through a WidgetBinding to a Menu component, which stores each argument
 * it receives, so a test can compare the whole sequence of calls and not just the last one.
 * Bindings name their target by object handle, component name and operation name, and therefore
 * fail only when called. Those failures are checked through the returned status and the captured
 * log.
 */
#include "platform/gui/Widgets.h"

#include <gtest/gtest.h>

#include "RecordingPainter.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/gui/GuiTextures.h"

using namespace stomp;
using stomp::testing::RecordingPainter;

namespace {

class Menu : public Component {
  STOMP_COMPONENT(Menu)
 public:
  // Bindings find these methods by the strings given here, so renaming one breaks the tests that
  // bind it. The parameter types matter too: "load" takes an int, and a string passed to it counts
  // as a bad argument.
  static void registerOperations(OperationBuilder<Menu>& ops) {
    ops.add("Play", &Menu::Play).add("quality", &Menu::quality).add("sound", &Menu::sound);
    ops.add("load", &Menu::load);
  }
  void Play() { ++plays; }
  void quality(float v) { qualities.push_back(v); }
  void sound(bool on) { sounds.push_back(on); }
  void load(int town) { towns.push_back(town); }
  int plays = 0;
  std::vector<float> qualities;
  std::vector<bool> sounds;
  std::vector<int> towns;
};

struct WidgetFixture : ::testing::Test {
  // The runtime must stay the first member: the two initializers below use it, and members are
  // initialized in order of declaration.
  Runtime rt;
  GameObject* menuObj = rt.createObject("menu");
  Menu* menu = menuObj->addComponent<Menu>();
  WidgetBinding bind(std::string op, Args args = {}) { return {menuObj->handle(), "Menu", std::move(op), std::move(args)}; }
};

}  // namespace

// With a 100x40 widget on an 800x600 screen, the centre anchor gives x = (800 - 100) / 2 + 10 =
// 360 and y = (600 - 40) / 2 - 20 = 260. The offset is added in the same direction for every
// anchor, so a right anchor with offset 10 ends past the screen edge, at 710 + 100 = 810.
TEST(WidgetRect, AnchorsPinTheMatchingCornerOfTheWidget) {
  Runtime rt;
  auto* w = rt.createObject("w")->addComponent<Label>();
  w->size = {100, 40};
  w->offset = {10, -20};
  const Vec2 screen{800, 600};
  struct Case { Anchor a; Rect r; };
  const Case cases[] = {
      {Anchor::TopLeft, {10, -20, 100, 40}},     {Anchor::Top, {360, -20, 100, 40}},
      {Anchor::TopRight, {710, -20, 100, 40}},   {Anchor::Left, {10, 260, 100, 40}},
      {Anchor::Center, {360, 260, 100, 40}},     {Anchor::Right, {710, 260, 100, 40}},
      {Anchor::BottomLeft, {10, 540, 100, 40}},  {Anchor::Bottom, {360, 540, 100, 40}},
      {Anchor::BottomRight, {710, 540, 100, 40}},
  };
  for (const Case& c : cases) {
    w->anchor = c.a;
    EXPECT_EQ(w->rect(screen), c.r) << static_cast<int>(c.a);
  }
}

TEST(Widget, IsVisibleOnlyWhileItsObjectIsActiveAndItIsEnabled) {
  Runtime rt;
  GameObject* parent = rt.createObject("hud");
  GameObject* child = rt.createObject("label", parent);
  auto* l = child->addComponent<Label>();
  EXPECT_TRUE(l->visible());
  parent->setActive(false);
  EXPECT_FALSE(l->visible());
  // The parent is switched on again first, so that the disabled component alone accounts for the
  // last result.
  parent->setActive(true);
  l->setEnabled(false);
  EXPECT_FALSE(l->visible());
}

TEST_F(WidgetFixture, ButtonPressCallsEveryBoundOperation) {
  auto* b = rt.createObject("play")->addComponent<Button>();
  // The second binding carries its own argument, so a press passes 3 to load without the button
  // knowing about it.
  b->onClick = {bind("Play"), bind("load", {3})};
  int callbacks = 0;
  b->onClickCallback = [&] { ++callbacks; };
  b->press();
  EXPECT_EQ(menu->plays, 1);
  EXPECT_EQ(menu->towns, std::vector<int>{3});
  EXPECT_EQ(callbacks, 1);
}

TEST_F(WidgetFixture, ButtonThatIsNotInteractableOrHiddenDoesNothing) {
  LogCapture log;
  auto* b = rt.createObject("play")->addComponent<Button>();
  b->onClick = {bind("Play")};
  b->interactable = false;
  b->press();
  // Restored before the object is hidden, so each of the two presses is refused for a single
  // reason.
  b->interactable = true;
  b->gameObject().setActive(false);
  b->press();
  EXPECT_EQ(menu->plays, 0);
  EXPECT_EQ(log.count("ignored"), 2);
}

TEST_F(WidgetFixture, BrokenBindingsAreLoggedAndCallNothing) {
  LogCapture log;
  struct Case { WidgetBinding b; CallStatus status; const char* fragment; };
  GameObject* gone = rt.createObject("gone");
  // The handle is taken while the object still exists; after destroyImmediate the pointer must not
  // be used, but the handle can still be looked up and found stale.
  const ObjectHandle goneHandle = gone->handle();
  rt.destroyImmediate(gone);
  const Case cases[] = {
      {{goneHandle, "Menu", "Play", {}}, CallStatus::NoReceiver, "target object is gone"},
      {{ObjectHandle{}, "Menu", "Play", {}}, CallStatus::NoReceiver, "target object is gone"},
      {{menuObj->handle(), "Shop", "Play", {}}, CallStatus::NoReceiver, "has no component Shop"},
      {{menuObj->handle(), "Menu", "Pley", {}}, CallStatus::NoSuchOperation, "has no operation Pley"},
      {{menuObj->handle(), "Menu", "load", {std::string("x")}}, CallStatus::BadArguments, "failed"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, because the first two expect the same text and the second could
    // otherwise pass on the first one's line.
    log.clear();
    EXPECT_EQ(callBinding(rt, c.b), c.status) << c.fragment;
    EXPECT_TRUE(log.contains(c.fragment)) << c.fragment;
  }
  EXPECT_EQ(menu->plays, 0);
  EXPECT_TRUE(menu->towns.empty());
}

TEST_F(WidgetFixture, SliderSnapsToStepsAndReportsOnlyRealChanges) {
  auto* s = rt.createObject("quality")->addComponent<Slider>();
  // Five steps lie at 0, 0.25, 0.5, 0.75 and 1, both ends included. Change is judged after
  // snapping, which is why 0.26 following 0.3 reports nothing.
  s->numberOfSteps = 5;
  s->onValueChanged = {bind("quality")};
  s->setValue(0.3f);   // nearest step 0.25
  s->setValue(0.26f);  // same step: no event
  s->setValue(2.0f);   // clamped
  s->setValue(-1.0f);
  EXPECT_EQ(menu->qualities, (std::vector<float>{0.25f, 1.0f, 0.0f}));
  s->setValueWithoutNotify(0.5f);
  EXPECT_FLOAT_EQ(s->value(), 0.5f);
  EXPECT_EQ(menu->qualities.size(), 3u);
}

TEST_F(WidgetFixture, SliderBoundToAnOperationWithoutArgumentsStillCallsIt) {
  auto* s = rt.createObject("quality")->addComponent<Slider>();
  // Play takes no parameter, so the slider's value has to be dropped instead of making the call
  // fail.
  s->onValueChanged = {bind("Play")};
  s->setValue(0.7f);
  EXPECT_EQ(menu->plays, 1);
}

TEST_F(WidgetFixture, SliderDragFollowsThePointerAcrossItsTrack) {
  auto* s = rt.createObject("quality")->addComponent<Slider>();
  s->onValueChanged = {bind("quality")};
  const Rect r{100, 0, 200, 20};
  // The value is the pointer's share of the track: (150 - 100) / 200 = 0.25. The drag to 400 gives
  // 1.5, which is clamped to 1.
  s->pointerDown({150, 10}, r);
  s->pointerDrag({400, 10}, r);
  EXPECT_EQ(menu->qualities, (std::vector<float>{0.25f, 1.0f}));
}

TEST_F(WidgetFixture, ToggleReportsItsNewStateOncePerChange) {
  auto* t = rt.createObject("sound")->addComponent<Toggle>();
  t->onValueChanged = {bind("sound")};
  t->setIsOn(true);
  t->setIsOn(true);
  // The last argument says whether the release was inside the widget; this one is, so the toggle
  // flips from on to off.
  t->pointerUp({0, 0}, {}, true);
  t->pointerUp({0, 0}, {}, false);  // released outside: no flip
  EXPECT_EQ(menu->sounds, (std::vector<bool>{true, false}));
  EXPECT_FALSE(t->isOn());
}

TEST(Sprite, HorizontalFillCropsFromTheLeft) {
  Runtime rt;
  auto* s = rt.createObject("bar")->addComponent<Sprite>();
  RecordingPainter p;
  s->fillAmount = 0.25f;
  s->draw(p, {10, 10, 200, 20});
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].op, "image");
  // A quarter of 200 is 50, and the uv width shrinks by the same share, so the picture is cut off
  // and not squeezed.
  EXPECT_EQ(p.calls[0].rect, (Rect{10, 10, 50, 20}));
  EXPECT_FLOAT_EQ(p.calls[0].amount, 0.25f);
}

TEST(Sprite, FillIsClampedAndEmptyFillDrawsNothing) {
  Runtime rt;
  auto* s = rt.createObject("bar")->addComponent<Sprite>();
  RecordingPainter p;
  s->fillAmount = 0.0f;
  s->draw(p, {0, 0, 100, 10});
  EXPECT_TRUE(p.calls.empty());
  s->fillAmount = 3.0f;
  s->fillMethod = FillMethod::Radial360;
  s->draw(p, {0, 0, 100, 100});
  ASSERT_EQ(p.calls.size(), 1u);
  EXPECT_EQ(p.calls[0].op, "radial");
  EXPECT_FLOAT_EQ(p.calls[0].amount, 1.0f);
}

TEST(Sprite, NamedTextureIsUsedWhenRegisteredAndMissingOneIsReported) {
  Runtime rt;
  auto img = std::make_shared<Image>();
  img->width = img->height = 2;
  img->rgba.assign(16, 255);
  GuiTextures::add("test-sprite-face", img);
  auto* s = rt.createObject("face")->addComponent<Sprite>();
  s->textureName = "test-sprite-face";
  EXPECT_EQ(s->resolvedImage(), img.get());
  // Capturing starts only now, so the line found below can come only from the missing name.
  LogCapture log;
  s->textureName = "test-sprite-nothing";
  EXPECT_EQ(s->resolvedImage(), nullptr);
  EXPECT_TRUE(log.contains("test-sprite-nothing"));
  // The registry is reached through static calls and not through the Runtime, so the entry is
  // taken out by hand to keep it from other tests.
  GuiTextures::remove("test-sprite-face");
}
