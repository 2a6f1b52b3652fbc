// One real frame of every drawing part together in a window under a private Xvfb: meshes, a
// particle system, the widget toolkit and an immediate-mode GUI window, as the game draws them.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/controls/Joystick.h"
#include "platform/gui/Gui.h"
#include "platform/gui/GuiSystem.h"
#include "platform/gui/Widgets.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VirtualDisplay.h"
#include "platform/render/Window.h"

using namespace stomp;
namespace fs = std::filesystem;

namespace {

// Draws a window with a label and a button in the GUI pass.
class Panel : public Component {
  // Gives the immediate-mode GUI something to draw each frame. The label and button rectangles
  // count from the window's corner, so the label at 20, 40 lands at 920, 460 on screen. Its text
  // mixes Cyrillic and Latin letters, so both go through the font.
  STOMP_COMPONENT(Panel)
 public:
  void onGUI() override {
    Gui& g = Gui::of(runtime());
    g.window(7, Rect{900, 420, 340, 240}, [&](int) {
      g.label(Rect{20, 40, 300, 30}, "Ящер v lobby");
      g.button(Rect{20, 90, 300, 60}, "JOIN");
    }, "Rooms");
  }
};

struct Pixel {
  int r, g, b;
};

}  // namespace

TEST(FullFrame, MeshesParticlesWidgetsAndAGuiWindowShareOneScreenshot) {
  if (!VirtualDisplay::available()) GTEST_SKIP() << "Xvfb is not installed; ./check installs it (package xvfb)";
  // Display, window and runtime are declared in this order so that they are torn down in reverse,
  // each before the one it depends on.
  VirtualDisplay display;
  ASSERT_TRUE(display.start(1280, 720)) << display.error();
  Window window;
  ASSERT_TRUE(window.open(WindowOptions{}));
  {
    // The inner block ends the runtime and its systems while the window and its GL context still
    // exist.
    Runtime rt;
    rt.setHeadless(false);
    // The anchored widgets are laid out against this size, and the pixel regions checked below
    // assume 1280 by 720.
    rt.setScreenSize(window.size());
    auto* render = rt.addSystem<RenderSystem>(&window);
    auto* gui = rt.addSystem<GuiSystem>();
    ASSERT_TRUE(gui->attachWindow(window.sdlWindow(), window.glContext()));

    GameObject* cam = rt.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    cam->transform().setPosition(Vec3(0, 3, -10));
    cam->transform().lookAt(Vec3(0, 1, 0));
    GameObject* ground = rt.createObject("Ground");
    ground->addComponent<MeshRenderer>(Mesh::plane(Vec2(40)), Material::make("grass", Vec4(0.3f, 0.7f, 0.3f, 1)));
    GameObject* house = rt.createObject("House");
    house->transform().setPosition(Vec3(-3, 1.5f, 2));
    house->addComponent<MeshRenderer>(Mesh::box(Vec3(3)), Material::make("red", Vec4(0.9f, 0.1f, 0.1f, 1)));
    GameObject* fire = rt.createObject("Fire");
    fire->transform().setPosition(Vec3(3, 1, 0));
    ParticleSettings s;
    // 30 frames of 1/30 s are one second, and each particle lives at least that long, so roughly
    // 400 are alive when the picture is taken.
    s.rateOverTime = 400.0f;
    s.startLifetime = MinMax(1.0f, 1.5f);
    s.startSpeed = MinMax(1.0f, 2.0f);
    s.startSize = MinMax(0.5f, 0.8f);
    // Both ends of the colour range are the same, so each particle starts yellow and the colour
    // test does not hang on chance.
    s.startColor = s.startColor2 = Vec4(1.0f, 0.9f, 0.1f, 1.0f);
    s.blend = ParticleBlend::Additive;
    fire->addComponent<ParticleSystem>(s);
    GameObject* hud = rt.createObject("Hud");
    auto* score = rt.createObject("Score", hud)->addComponent<Label>();
    score->text = "SCORE 1234";
    score->fontSize = 40.0f;
    score->size = Vec2(400, 60);
    score->offset = Vec2(20, 20);
    auto* bar = rt.createObject("Bar", hud)->addComponent<Sprite>();
    bar->color = Vec4(0.1f, 0.3f, 1.0f, 1.0f);
    bar->anchor = Anchor::Top;
    bar->offset = Vec2(0, 100);
    bar->size = Vec2(400, 40);
    // Centred at the top, 400 wide, the bar covers x from 440 to 840; half filled, it is blue up
    // to 640.
    bar->fillAmount = 0.5f;
    rt.createObject("Stick")->addComponent<Joystick>();
    rt.createObject("Panel")->addComponent<Panel>();

    for (int i = 0; i < 30; ++i) {
      // Has to come before polling, so that the events collected next belong to this frame.
      rt.input().beginFrame();
      window.pollEvents(rt.input(), [gui](const SDL_Event& e) { gui->processEvent(e); });
      if (i == 29) {
        // Asked for before the last frame is drawn, so that this frame is the one captured, after
        // the particles have had time to build up.
        ASSERT_TRUE(render->requestScreenshot((fs::path(::testing::TempDir()) / "full_frame.png").string()));
      }
      rt.frame(1.0f / 30.0f);
      window.swap();
    }
    // Controls are recorded as they are drawn, so this shows that the panel's button got through
    // the GUI pass.
    EXPECT_NE(gui->findControl("button", "JOIN"), nullptr);
    // Done while the window is still open, since the GUI's drawing resources belong to its
    // context.
    gui->detachWindow();
  }
  const std::string path = (fs::path(::testing::TempDir()) / "full_frame.png").string();
  int w = 0, h = 0, n = 0;
  // The final 3 asks for RGB whatever the file holds; n receives the file's own channel count and
  // must not be used for indexing.
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  auto at = [&](int x, int y) {
    // Rows follow each other from the top, three bytes a pixel: at width 1280, pixel (0, 1) starts
    // at byte 3840.
    const unsigned char* p = px + 3 * (y * w + x);
    return Pixel{p[0], p[1], p[2]};
  };
  // Counts the matching pixels in a rectangle whose right and bottom edges are left out. The
  // limits below are far under the full areas, which leaves room for shading, perspective and
  // overlap.
  auto count = [&](int x0, int y0, int x1, int y1, auto pred) {
    int c = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) c += pred(at(x, y)) ? 1 : 0;
    return c;
  };
  // Sky at the top, the green ground below, the red house left of centre.
  EXPECT_GT(count(0, 200, 1280, 720, [](Pixel p) { return p.g > p.r + 40 && p.g > p.b + 40; }), 20000);
  // Stops at x = 640, so only the left half of the picture counts.
  EXPECT_GT(count(0, 150, 640, 600, [](Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }), 2000);
  // Bright yellow particles right of centre.
  EXPECT_GT(count(640, 100, 1000, 600, [](Pixel p) { return p.r > 200 && p.g > 180 && p.b < 140; }), 300);
  // The sprite is half filled: blue on its left half only.
  EXPECT_GT(count(450, 105, 630, 135, [](Pixel p) { return p.b > 200 && p.r < 80; }), 3000);
  // Both bar checks stay 10 pixels clear of the fill edge at 640, so smoothing there cannot tip
  // either. A few stray blue pixels are allowed.
  EXPECT_LT(count(650, 105, 830, 135, [](Pixel p) { return p.b > 200 && p.r < 80; }), 100);
  // The GUI window stands over the scene at the lower right, with text drawn in it.
  const int windowPixels = count(900, 420, 1240, 660, [](Pixel p) { return std::abs(p.r - p.b) < 25 && std::abs(p.g - p.b) < 25; });
  // The window covers 340 × 240 = 81600 pixels, so about half must be near grey, with red and
  // green each within 25 of blue. Text, the button and the title may differ.
  EXPECT_GT(windowPixels, 40000);
  stbi_image_free(px);
}
