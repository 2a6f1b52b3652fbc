// Draws widgets and an immediate-mode window into a real GL 3.3 window under a private Xvfb
// server and reads the pixels back.
#include <GL/gl.h>
#include <SDL.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "GuiFixture.h"
#include "platform/controls/Joystick.h"
#include "platform/render/VirtualDisplay.h"

using namespace stomp;
using stomp::testing::Screen;

TEST(GuiWindow, DrawsWidgetsAndAWindowIntoARealFramebuffer) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb); skipping the windowed GUI test";
  VirtualDisplay x;  // a free display number of its own, whatever else runs beside it
  ASSERT_TRUE(x.start(640, 480)) << x.error();
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* win = SDL_CreateWindow("gui", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
  ASSERT_NE(win, nullptr) << SDL_GetError();
  SDL_GLContext gl = SDL_GL_CreateContext(win);
  ASSERT_NE(gl, nullptr) << SDL_GetError();

  std::vector<uint8_t> pixels(320 * 240 * 4);
  {
    Runtime rt;
    rt.setHeadless(false);
    rt.setScreenSize({320, 240});
    auto* gui = rt.addSystem<GuiSystem>();
    ASSERT_TRUE(gui->attachWindow(win, gl));
    auto* bar = rt.createObject("bar")->addComponent<Sprite>();
    bar->anchor = Anchor::TopLeft;
    bar->offset = {10, 10};
    bar->size = {200, 20};
    bar->color = {0.9f, 0.1f, 0.1f, 1.0f};
    bar->fillAmount = 0.5f;
    auto* clock = rt.createObject("clock")->addComponent<Sprite>();
    clock->anchor = Anchor::TopRight;
    clock->size = {60, 60};
    clock->fillMethod = FillMethod::Radial360;
    clock->fillAmount = 0.75f;
    clock->color = {0.1f, 0.3f, 0.9f, 1.0f};
    auto* label = rt.createObject("label")->addComponent<Label>();
    label->text = "СЧЁТ: 42";
    label->offset = {10, 40};
    label->size = {200, 30};
    label->fontSize = 24;
    rt.createObject("stick")->addComponent<Joystick>()->size = {100, 100};
    rt.createObject("screen")->addComponent<Screen>()->draw = [](Gui& g) {
      g.window(1, {140, 100, 170, 120}, [&](int) { g.button("Resume"); g.label("Привет"); }, "Pause");
    };
    for (int i = 0; i < 2; ++i) {
      glViewport(0, 0, 320, 240);
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      rt.frame(1.0f / 60.0f);
    }
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    gui->detachWindow();
  }
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(win);
  SDL_Quit();

  auto at = [&](int x, int y) {  // y from the top, as the GUI counts it
    const uint8_t* p = &pixels[((239 - y) * 320 + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  if (const char* shot = std::getenv("STOMP_GUI_SHOT")) {  // for looking at it by eye
    if (FILE* f = std::fopen(shot, "wb")) {
      std::fprintf(f, "P6 320 240 255\n");
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
          for (int v : at(x, y)) std::fputc(v, f);
      std::fclose(f);
    }
  }
  std::set<std::array<int, 3>> colours;
  for (int y = 0; y < 240; y += 3)
    for (int x = 0; x < 320; x += 3) colours.insert(at(x, y));
  EXPECT_GT(colours.size(), 8u) << "the frame is nearly uniform";
  // The bar is half filled: red on its left half, the clear colour on its right half.
  EXPECT_GT(at(50, 20)[0], 180);
  EXPECT_LT(at(50, 20)[2], 60);
  EXPECT_EQ(at(180, 20), (std::array<int, 3>{0, 0, 0}));
  // The radial fill covers three quarters clockwise from twelve o'clock: the upper left quarter stays empty.
  EXPECT_GT(at(305, 45)[2], 150);      // lower right quarter
  EXPECT_EQ(at(275, 15), (std::array<int, 3>{0, 0, 0}));  // upper left quarter
  // The window background is drawn.
  EXPECT_NE(at(300, 210), (std::array<int, 3>{0, 0, 0}));
}
