// A game controller through SDL's virtual joystick: plugged in, its left stick drives the
// dinosaur, A and the right trigger attack, Start or B pauses, the d-pad and A work the menu's
// buttons, and pulled out it lets go of everything.
#include "platform/input/Gamepads.h"

#include <gtest/gtest.h>

#include "support/TownRuntime.h"

#include <SDL.h>

#include "content/Content.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/gui/GuiSystem.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/PrefsStore.h"
#include "rampage/kozaskript.h"

using namespace stomp;

namespace {

class Pad : public ::testing::Test {
 protected:
  Pad() : rt(&store) {
    gui = stomp::testing::prepareTownRuntime(rt, 9, true);
  }
  ~Pad() override {
    closeStick();
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pads.stop();
  }
  void SetUp() override {
    ASSERT_TRUE(pads.start());
    plug();
  }
  // Attaches a virtual pad with every controller button and axis, as SDL maps them.
  void plug() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    frames(2);
  }
  void closeStick() {
    if (stick) SDL_JoystickClose(stick);
    stick = nullptr;
  }
  // One frame as the window runs it: SDL's events into the input, then the game.
  void frame() {
    rt.input().beginFrame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.handleEvent(e, rt.input());
    rt.frame(1.0f / 60.0f);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(stick, b, down ? 1 : 0);
    frame();
  }
  void tap(SDL_GameControllerButton b) {
    button(b, true);
    button(b, false);
  }
  void axis(SDL_GameControllerAxis a, float v) {
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(v * 32767.0f));
    frame();
  }
  void load(const char* scene, double seconds) {
    rt.loadSceneAsync(scene);
    frames(static_cast<int>(seconds * 60.0));
  }

  PrefsStore store;
  Runtime rt;
  GuiSystem* gui = nullptr;
  Gamepads pads;
  LogCapture log;
  int device = -1;
  SDL_Joystick* stick = nullptr;
};

}  // namespace

TEST_F(Pad, StickMovesTheDinosaurAndAOrTheTriggerAttacksAndStartPauses) {
  ASSERT_EQ(pads.connected(), 1);
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 0);
  load("Hra", 6.5);
  auto* k = rt.findComponent<kozaskript>();
  ASSERT_NE(k, nullptr);
  GameObject& dino = k->gameObject();
  const Vec3 start = dino.transform().position();

  // Stick pushed forward: the dinosaur runs along its heading.
  axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
  frames(60);
  EXPECT_TRUE(k->hejbeSe);
  const Vec3 moved = dino.transform().position() - start;
  EXPECT_GT(glm::length(Vec3(moved.x, 0, moved.z)), 4.0f);
  // Let go: it stops.
  axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
  frames(2);
  EXPECT_FALSE(k->hejbeSe);
  const Vec3 rest = dino.transform().position();
  frames(30);
  EXPECT_LT(glm::length(dino.transform().position() - rest), 0.3f);
  // Stick pushed right: it turns.
  const Vec3 facing = dino.transform().forward();
  axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
  frames(20);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
  EXPECT_LT(glm::dot(facing, dino.transform().forward()), 0.9f);

  // A attacks.
  ASSERT_FALSE(k->attackk);
  tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(k->attackk);
  frames(150);
  ASSERT_FALSE(k->attackk);
  // And so does the right trigger, pulled past half way.
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.9f);
  EXPECT_TRUE(k->attackk);
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
  frames(150);

  // Start pauses and, pressed again, resumes.
  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_TRUE(k->pauzaBool);
  EXPECT_EQ(rt.time().timeScale, 0.0f);
  tap(SDL_CONTROLLER_BUTTON_START);
  EXPECT_FALSE(k->pauzaBool);
  EXPECT_EQ(rt.time().timeScale, 1.0f);
  // B is the pad's back button: it pauses and resumes as Start does.
  tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_TRUE(k->pauzaBool);
  tap(SDL_CONTROLLER_BUTTON_B);
  EXPECT_FALSE(k->pauzaBool);
}

// Escape stays held while either of its two buttons is, whatever order they go in.
TEST(PadEscape, HeldWhileStartOrBIs) {
  Input in;
  in.setPadButton(PadButton::Start, true);
  EXPECT_TRUE(in.getKeyDown("Escape"));
  in.beginFrame();
  in.setPadButton(PadButton::B, true);
  EXPECT_FALSE(in.getKeyDown("Escape")) << "already held";
  in.setPadButton(PadButton::Start, false);
  EXPECT_TRUE(in.getKey("Escape")) << "B still holds it";
  EXPECT_FALSE(in.getKeyUp("Escape"));
  in.setPadButton(PadButton::B, false);
  EXPECT_FALSE(in.getKey("Escape"));
  EXPECT_TRUE(in.getKeyUp("Escape"));
}

TEST_F(Pad, DpadAndAClickTheMenusButtons) {
  store.SetInt("single", 0);
  load("menuNovy", 7.0);
  // The first press of the d-pad lands on the menu's main button, the next moves down.
  tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(gui->padFocusText(), "SINGLE PLAYER");
  tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(gui->padFocusText(), "MULTIPLAYER");
  tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(gui->padFocusText(), "SINGLE PLAYER");
  EXPECT_GT(gui->padFocus().width, 0.0f);
  // A presses it: single-player mode is chosen and the species page comes up.
  tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(store.GetInt("single"), 1);
  frames(60 * 3);
  EXPECT_FALSE(gui->findControl("button", "SINGLE PLAYER") != nullptr);
  bool sawSinglePlayer = false;
  for (const WidgetSnapshot& w : gui->widgets()) sawSinglePlayer |= w.text == "SINGLE PLAYER";
  EXPECT_FALSE(sawSinglePlayer) << "still on the main page";
}

TEST_F(Pad, PulledOutItLetsGoAndPluggedInAgainItWorks) {
  store.SetInt("single", 1);
  store.SetInt("selectedDino", 0);
  load("Hra", 6.5);
  auto* k = rt.findComponent<kozaskript>();
  ASSERT_NE(k, nullptr);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
  frames(10);
  ASSERT_TRUE(k->hejbeSe);
  closeStick();
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0) << SDL_GetError();
  device = -1;
  frames(3);
  EXPECT_EQ(pads.connected(), 0);
  EXPECT_EQ(rt.input().padStick(), Vec2(0.0f));
  EXPECT_FALSE(rt.input().getKey("W"));
  EXPECT_FALSE(k->hejbeSe) << "the dinosaur keeps running with no pad";
  plug();
  EXPECT_EQ(pads.connected(), 1);
  tap(SDL_CONTROLLER_BUTTON_A);
  EXPECT_TRUE(k->attackk);
}
