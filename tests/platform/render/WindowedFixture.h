#pragma once
// Real drawing under a private Xvfb server with Mesa's software rasteriser, shared by the
// windowed render tests: a suite-wide display, a window per test with a runtime drawing into
// it, and its frames read back through the PNG screenshot.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VirtualDisplay.h"
#include "platform/render/Window.h"

namespace stomp::testing {

struct Image {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  Vec3 at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]) / 255.0f;
  }
  int distinctColours() const {
    std::set<uint32_t> s;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) s.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return static_cast<int>(s.size());
  }
  // Pixels whose colour is within tol of c.
  int count(const Vec3& c, float tol) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += glm::length(at(x, y) - c) < tol;
    return n;
  }
};

inline Image loadImage(const std::string& path) {
  Image img;
  int comp = 0;
  unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &comp, 3);
  if (!data) return img;
  img.rgb.assign(data, data + static_cast<size_t>(img.w) * img.h * 3);
  stbi_image_free(data);
  return img;
}

// A Width × Height window per test on the suite's display.
template <int Width, int Height>
class WindowedTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!VirtualDisplay::available()) return;
    display_ = new VirtualDisplay();
    if (!display_->start(1280, 720)) {
      startError_ = display_->error();
      delete display_;
      display_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    if (!VirtualDisplay::available())
      GTEST_SKIP() << "Xvfb is not on PATH (apt-get install xvfb); windowed drawing is not tested";
    ASSERT_NE(display_, nullptr) << "Xvfb would not start: " << startError_;
    WindowOptions o;
    o.width = Width;
    o.height = Height;
    o.vsync = false;
    ASSERT_TRUE(window.open(o));
    rt = std::make_unique<Runtime>();
    rt->setScreenSize(window.size());
    renderer = rt->addSystem<RenderSystem>(&window);
    ASSERT_TRUE(renderer->windowed());
  }
  void TearDown() override {
    rt.reset();  // GL objects go while the context lives
    window.close();
  }

  Camera* camera(const Vec3& pos) {
    GameObject* o = rt->createObject("camera");
    o->setTag("MainCamera");
    o->transform().setPosition(pos);
    return o->addComponent<Camera>();
  }
  // Draws `frames` frames and reads the last one back; STOMP_KEEP_SHOTS keeps the file.
  Image frameAndShoot(const char* name, int frames = 2) {
    for (int i = 0; i < frames; ++i) rt->frame(1.0f / 30.0f);
    const std::string path = ::testing::TempDir() + "render_" + name + "_" + std::to_string(getpid()) + ".png";
    EXPECT_TRUE(renderer->screenshot(path));
    Image img = loadImage(path);
    if (!std::getenv("STOMP_KEEP_SHOTS")) std::remove(path.c_str());
    return img;
  }
  Vec2 pixelOf(Camera* cam, const Vec3& world) { return Vec2(cam->worldToScreenPoint(world, window.size())); }

  static inline VirtualDisplay* display_ = nullptr;
  static inline std::string startError_;
  Window window;
  std::unique_ptr<Runtime> rt;
  RenderSystem* renderer = nullptr;
};

}  // namespace stomp::testing
