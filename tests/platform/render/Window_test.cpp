// Real drawing under a private Xvfb server with Mesa's software rasteriser. Each test checks
// pixels of the back buffer read through the PNG screenshot.
#include "platform/render/Window.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "RenderFixture.h"
#include "WindowedFixture.h"
#include "platform/input/Input.h"
#include "platform/render/LODGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/VirtualDisplay.h"

using namespace stomp;

namespace {

using stomp::testing::Image;

// Builds small scenes in a 640 by 360 window, shoots them and judges single pixels, found by
// projecting world points through the camera, or counts over the whole image. Colours and light
// are set before the shot so that one or two channels decide each check. The last test opens no
// window: it hands SDL events straight to a Window and reads the outcome from Input and from the
// window's close flag.
class WindowedRender : public stomp::testing::WindowedTest<640, 360> {
 protected:
  MeshRenderer* place(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, const Vec3& pos,
                      const Quat& rot = kIdentityRotation) {
    // The name is read here, before the mesh is moved into the renderer below; after the move the
    // pointer would be null.
    GameObject* o = rt->createObject(mesh->name());
    o->transform().setPosition(pos);
    o->transform().setRotation(rot);
    return o->addComponent<MeshRenderer>(std::move(mesh), std::move(mat));
  }
};

}  // namespace

TEST_F(WindowedRender, DrawsATestSceneThatIsNeitherBlankNorUniform) {
  Camera* cam = camera({0, 3, -8});
  cam->transform().lookAt({0, 1, 0});
  RenderSettings::of(*rt).fog = true;
  RenderSettings::of(*rt).fogDensity = 0.02f;
  auto ground = Material::make("ground", {0.35f, 0.6f, 0.25f, 1});
  ground->setMainTexture(Texture::checker(64, 8, Vec4(1), Vec4(0.8f, 0.8f, 0.8f, 1)));
  place(Mesh::plane({40, 40}, 4), ground, {0, 0, 0});
  auto red = Material::make("red", {0.9f, 0.15f, 0.1f, 1});
  auto yellow = Material::make("yellow", {0.95f, 0.85f, 0.2f, 1});
  auto blue = Material::make("blue", {0.2f, 0.35f, 0.9f, 1});
  MeshRenderer* house = place(Mesh::box({2, 2, 2}), red, {-3, 1, 2});
  place(Mesh::cylinder(0.6f, 2.5f), yellow, {0, 1.25f, 3});
  place(Mesh::sphere(1.0f), blue, {3, 1, 2});
  place(Mesh::capsule(0.5f, 2.0f), yellow, {1.5f, 1, -1});

  GameObject* fx = rt->createObject("fireball");
  fx->transform().setPosition({-1.5f, 2.5f, 0});
  ParticleSettings s;
  // One burst of 80 at time 0 is the only source: the rate is zero and nothing loops. The 3 s
  // lifetime has to outlast the frames before the shot, or the particle checks find none.
  s.looping = false;
  s.rateOverTime = 0;
  s.bursts = {{0.0f, 80}};
  s.shape = EmitShape::Sphere;
  s.radius = 0.3f;
  s.startSpeed = {0.5f, 1.5f};
  s.startLifetime = 3.0f;
  s.startSize = {0.4f, 0.8f};
  s.startColor = {1.0f, 0.6f, 0.1f, 1};
  s.blend = ParticleBlend::Additive;
  auto* ps = fx->addComponent<ParticleSystem>(s);

  const Image img = frameAndShoot("scene", 3);
  ASSERT_EQ(img.w, 640);
  ASSERT_EQ(img.h, 360);
  EXPECT_TRUE(house->isVisible());
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_GT(renderer->stats().particles, 0);
  // Ground, box, cylinder, sphere and capsule make five. The cylinder and capsule share a material
  // but not a mesh, so they count apart, and the particles are not among the five.
  EXPECT_EQ(renderer->stats().batches, 5);
  // Lit faces, fog, textures and glowing particles make many colours.
  EXPECT_GT(img.distinctColours(), 50);
  // The sky shows above the horizon, the red house where it stands.
  const Vec4 sky = RenderSettings::of(*rt).skyColor;
  EXPECT_LT(glm::length(img.at(320, 3) - Vec3(sky)), 0.05f);
  const Vec2 h = pixelOf(cam, {-3, 1, 2});
  const Vec3 c = img.at(static_cast<int>(h.x), static_cast<int>(h.y));
  // Channels are compared with each other, not with the material's 0.9, because light and fog
  // change the brightness.
  EXPECT_GT(c.r, c.g + 0.2f);
  EXPECT_GT(c.r, c.b + 0.2f);
  // Additive orange particles brighten where they are.
  const Vec2 p = pixelOf(cam, {-1.5f, 2.5f, 0});
  const Vec3 pc = img.at(static_cast<int>(p.x), static_cast<int>(p.y));
  EXPECT_GT(pc.r, 0.8f);
}

TEST_F(WindowedRender, FrontFacesAreDrawnAndBackFacesCulled) {
  // A black sky makes the culled plane's spot read near 0, well apart from the lit white one.
  RenderSettings::of(*rt).skyColor = {0, 0, 0, 1};
  Camera* cam = camera({0, 0, 0});
  auto white = Material::make("white", {1, 1, 1, 1});
  auto plane = Mesh::plane({2, 2});
  // Plane fronts face +Y; turn one towards the camera (-Z) and one away (+Z).
  place(plane, white, {-1.5f, 0, 5}, glm::rotation(Vec3(0, 1, 0), Vec3(0, 0, -1)));
  place(plane, white, {1.5f, 0, 5}, glm::rotation(Vec3(0, 1, 0), Vec3(0, 0, 1)));
  const Image img = frameAndShoot("faces");
  const Vec2 l = pixelOf(cam, {-1.5f, 0, 5}), r = pixelOf(cam, {1.5f, 0, 5});
  EXPECT_GT(img.at(int(l.x), int(l.y)).r, 0.3f);
  EXPECT_LT(img.at(int(r.x), int(r.y)).r, 0.02f);
}

TEST_F(WindowedRender, WireframeCameraDrawsOnlyEdges) {
  RenderSettings::of(*rt).skyColor = {0, 0, 0, 1};
  Camera* cam = camera({0, 0, -4});
  place(Mesh::box({2, 2, 2}), Material::make("green", {0, 1, 0, 1}), {0, 0, 0}, angleAxis(30.0f, {0, 1, 0}));
  // Counts pixels with green above 0.1. The sky is black, so what is counted belongs to the box.
  auto lit = [](const Image& img) {
    int n = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) n += img.at(x, y).g > 0.1f;
    return n;
  };
  const int solid = lit(frameAndShoot("solid"));
  // Only this flag changes between the two shots, so the counts compare the same view of the same
  // box.
  cam->wireframe = true;
  const int lines = lit(frameAndShoot("wire"));
  EXPECT_GT(solid, 10000);
  // The lower bound matters as much as the upper one: an empty picture would also have fewer lit
  // pixels than a fifth of the solid box.
  EXPECT_GT(lines, 100);
  EXPECT_LT(lines, solid / 5);
}

TEST_F(WindowedRender, TextureLimitHalvesTextureResolution) {
  // Black and white alternate pixel by pixel: magnified at full size both colours show; at
  // half size every texel averages a 2x2 block, so the whole view turns one grey.
  RenderSettings::of(*rt).ambientColor = Vec3(1.0f);
  // With full ambient and no sun the shading is even, so differences in brightness come from the
  // texture alone.
  RenderSettings::of(*rt).sunColor = Vec3(0.0f);
  Camera* cam = camera({0, 0, -1});
  // At 40 degrees and one unit away the view spans less than 1.5 units, so the 4 unit plane fills
  // it and no sky gets into the spread.
  cam->fieldOfView = 40.0f;
  auto mat = Material::make("checker");
  mat->setMainTexture(Texture::checker(64, 64, Vec4(1), Vec4(0, 0, 0, 1)));
  place(Mesh::plane({4, 4}), mat, {0, 0, 0}, glm::rotation(Vec3(0, 1, 0), Vec3(0, 0, -1)));
  auto spread = [](const Image& img) {
    // The limits start reversed, so the first sample sets both. Every fourth pixel each way is
    // enough, as the magnified squares are far wider than that.
    float lo = 1, hi = 0;
    for (int y = 0; y < img.h; y += 4)
      for (int x = 0; x < img.w; x += 4) {
        lo = std::min(lo, img.at(x, y).g);
        hi = std::max(hi, img.at(x, y).g);
      }
    return hi - lo;
  };
  EXPECT_GT(spread(frameAndShoot("full")), 0.8f);
  // Set after the texture has been drawn at full size, so the limit must also reach textures
  // already in use.
  rt->quality().setMasterTextureLimit(1);
  const Image half = frameAndShoot("half");
  EXPECT_LT(spread(half), 0.05f);
  // A small spread alone would also pass for an all black view; 0.5 is the mean of the white 1 and
  // the black 0.
  EXPECT_NEAR(half.at(320, 180).g, 0.5f, 0.05f);
}

TEST_F(WindowedRender, LodGroupDrawsOnlyTheChosenLevel) {
  RenderSettings::of(*rt).skyColor = {0, 0, 0, 1};
  RenderSettings::of(*rt).ambientColor = Vec3(1.0f);
  rt->quality().setQualityLevel(3);
  Camera* cam = camera({0, 0, -3});
  GameObject* root = rt->createObject("model");
  // Both boxes stand in the same place, so the colour of the centre pixel tells which level was
  // drawn.
  auto* fine = place(Mesh::box(), Material::make("fine", {1, 0, 0, 1}), {0, 0, 0});
  auto* coarse = place(Mesh::box(), Material::make("coarse", {0, 0, 1, 1}), {0, 0, 0});
  fine->gameObject().setParent(root);
  coarse->gameObject().setParent(root);
  auto* lod = root->addComponent<LODGroup>();
  ASSERT_TRUE(lod->setLODs({{0.25f, {fine}}, {0.01f, {coarse}}}));
  const Vec3 c = frameAndShoot("lod_near").at(320, 180);
  EXPECT_GT(c.r, 0.9f);
  EXPECT_LT(c.b, 0.1f);
  // The camera has not moved, so only the forced index, 1 for the second entry of the list, can
  // turn the pixel blue.
  lod->forceLOD(1);
  const Vec3 d = frameAndShoot("lod_forced").at(320, 180);
  EXPECT_GT(d.b, 0.9f);
  EXPECT_LT(d.r, 0.1f);
  (void)cam;
}

TEST_F(WindowedRender, WindowReportsItsSizeAndContext) {
  EXPECT_EQ(window.size(), Vec2(640, 360));
  EXPECT_NE(window.sdlWindow(), nullptr);
  EXPECT_NE(window.glContext(), nullptr);
  EXPECT_NE(window.glRenderer(), "");
  window.toggleFullscreen();
  EXPECT_TRUE(window.fullscreen());
  window.toggleFullscreen();
  EXPECT_FALSE(window.fullscreen());
}

// [SECTION] events, no display needed

TEST(Window, MapsKeyMouseWheelAndQuitEventsIntoInput) {
  Window w;  // not opened: events are still translated
  Input in;
  auto key = [&](SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    w.handleEvent(e, in);
  };
  struct Case {
    SDL_Keycode key;
    const char* name;
  };
  for (const Case c : {Case{SDLK_w, "W"}, Case{SDLK_SPACE, "Space"}, Case{SDLK_LSHIFT, "Left Shift"},
                       Case{SDLK_ESCAPE, "Escape"}, Case{SDLK_1, "1"}}) {
    SCOPED_TRACE(c.name);
    in.beginFrame();
    key(c.key, true);
    EXPECT_TRUE(in.getKey(c.name));
    EXPECT_TRUE(in.getKeyDown(c.name));
    // Ends the frame of the first press. Without it getKeyDown could still be true from that press
    // and the repeat would prove nothing.
    in.beginFrame();
    key(c.key, true, true);  // auto-repeat is not a new press
    EXPECT_FALSE(in.getKeyDown(c.name));
    key(c.key, false);
    EXPECT_FALSE(in.getKey(c.name));
    EXPECT_TRUE(in.getKeyUp(c.name));
  }
  in.beginFrame();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  w.handleEvent(e, in);
  EXPECT_TRUE(in.getMouseButtonDown(MouseButton::Right));
  // SDL_Event is a union, so it is zeroed between kinds; otherwise the button's bytes would be
  // read as motion fields.
  e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 100;
  e.motion.y = 50;
  w.handleEvent(e, in);
  EXPECT_EQ(in.mousePosition(), Vec2(100, 50));
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  w.handleEvent(e, in);
  EXPECT_GT(in.getAxis("Mouse ScrollWheel"), 0.0f);
  // Checked just before the quit event, so the true below can only come from SDL_QUIT and not from
  // the input events.
  EXPECT_FALSE(w.closeRequested());
  e = {};
  e.type = SDL_QUIT;
  w.handleEvent(e, in);
  EXPECT_TRUE(w.closeRequested());
}
