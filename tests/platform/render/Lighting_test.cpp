// The sky, the light and the shadows, drawn for real under a private Xvfb (Mesa's software
// rasteriser) and read back from screenshots: the sky gradient, hemispheric ambient light,
// the sun's shadow map at the higher quality levels and blob shadows at the lowest.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/VirtualDisplay.h"
#include "platform/render/Window.h"
#include "tests/platform/render/WindowedFixture.h"

using namespace stomp;

namespace {

using stomp::testing::Image;

class Lighting : public stomp::testing::WindowedTest<320, 180> {
 protected:
  Camera* camera(const Vec3& pos, const Vec3& target) {
    Camera* cam = WindowedTest::camera(pos);
    cam->transform().lookAt(target);
    return cam;
  }
  GameObject* place(std::shared_ptr<Mesh> mesh, const Vec4& colour, const Vec3& pos) {
    GameObject* o = rt->createObject(mesh->name());
    o->transform().setPosition(pos);
    o->addComponent<MeshRenderer>(std::move(mesh), Material::make("m", colour));
    return o;
  }
  Vec3 at(const Image& s, Camera* cam, const Vec3& world) {
    const Vec2 p = pixelOf(cam, world);
    return s.at(static_cast<int>(p.x), static_cast<int>(p.y));
  }
};

}  // namespace

TEST_F(Lighting, SkyFadesFromTheZenithColourToTheHorizonColour) {
  RenderSettings& rs = RenderSettings::of(*rt);
  rs.skyGradient = true;
  rs.skyColor = Vec4(0.1f, 0.2f, 0.9f, 1.0f);
  rs.skyHorizonColor = Vec4(0.9f, 0.9f, 0.8f, 1.0f);
  // Looking up at 30 degrees, so the horizon is near the bottom and the top is high in the sky.
  Camera* cam = camera(Vec3(0), Vec3(0, std::tan(glm::radians(30.0f)), 1));
  const Image s = frameAndShoot("sky");
  const Vec3 low = at(s, cam, Vec3(0, 0.02f, 100)), high = s.at(160, 1);
  EXPECT_LT(glm::length(low - Vec3(rs.skyHorizonColor)), 0.12f) << "at the horizon";
  EXPECT_GT(high.b - high.r, 0.3f) << "high up, the zenith colour";
  // In between, it is neither.
  const Vec3 mid = s.at(160, static_cast<int>(pixelOf(cam, Vec3(0, 0.02f, 100)).y) / 2);
  EXPECT_GT(glm::length(mid - low), 0.1f);
  EXPECT_GT(glm::length(mid - high), 0.1f);
  // The CPU's answer is the same as the screen's.
  EXPECT_LT(glm::length(rs.skyFor(glm::normalize(Vec3(0, 0.02f, 100))) - low), 0.12f);
}

TEST_F(Lighting, HemisphericAmbientLightsFacesByWhichWayTheyLook) {
  RenderSettings& rs = RenderSettings::of(*rt);
  rs.sunColor = Vec3(0.0f);
  rs.ambientColor = Vec3(0.2f, 0.4f, 1.0f);
  rs.groundAmbientColor = Vec3(1.0f, 0.6f, 0.2f);
  auto plane = Mesh::plane(Vec2(4.0f));
  // A floor seen from above and a ceiling seen from below, white, in ambient light only.
  GameObject* floor = place(plane, Vec4(1), Vec3(-3, -2, 6));
  GameObject* ceiling = place(plane, Vec4(1), Vec3(3, 2, 6));
  ceiling->transform().setRotation(angleAxis(180.0f, Vec3(0, 0, 1)));
  Camera* cam = camera(Vec3(0), Vec3(0, 0, 1));
  (void)floor;
  const Image flat = frameAndShoot("flat");
  EXPECT_NEAR(at(flat, cam, Vec3(-3, -2, 6)).b, at(flat, cam, Vec3(3, 2, 6)).b, 0.02f) << "one ambient for all";
  rs.hemisphericAmbient = true;
  const Image hemi = frameAndShoot("hemi");
  const Vec3 up = at(hemi, cam, Vec3(-3, -2, 6)), down = at(hemi, cam, Vec3(3, 2, 6));
  EXPECT_LT(glm::length(up - rs.ambientColor), 0.06f);
  EXPECT_LT(glm::length(down - rs.groundAmbientColor), 0.06f);
  EXPECT_LT(glm::length(rs.ambientFor(Vec3(1, 0, 0)) - (rs.ambientColor + rs.groundAmbientColor) * 0.5f), 1e-5f);
}

// A box on a floor under a sun straight above: the floor beside the box is lit, the floor
// under its overhanging slab is not, by the quality's shadow mode.
class SunShadow : public Lighting {
 protected:
  void scene() {
    RenderSettings& rs = RenderSettings::of(*rt);
    rs.sunDirection = glm::normalize(Vec3(0.0f, -1.0f, 0.3f));
    rs.ambientColor = Vec3(0.3f);
    rs.sunColor = Vec3(0.7f);
    rs.shadowStrength = 0.8f;
    cam = camera(Vec3(0, 14, 12), Vec3(0, 0, 0));
    place(Mesh::plane(Vec2(40.0f)), Vec4(1), Vec3(0));
    // A slab two metres up: its shadow falls on the floor just past its foot.
    slab = place(Mesh::box(Vec3(3, 0.3f, 3)), Vec4(0.9f, 0.2f, 0.2f, 1), Vec3(0, 2, 0));
  }
  // Floor in the slab's shadow (seen past the slab's edge), and floor well clear of it.
  Vec3 shaded(const Image& s) { return at(s, cam, Vec3(0, 0, 1.9f)); }
  Vec3 open(const Image& s) { return at(s, cam, Vec3(5, 0, 1.9f)); }
  Camera* cam = nullptr;
  GameObject* slab = nullptr;
};

TEST_F(SunShadow, ShadowMapDarkensTheFloorUnderTheSlabAtHighQuality) {
  rt->quality().setQualityLevel(4);
  scene();
  const Image s = frameAndShoot("map");
  EXPECT_GT(open(s).g - shaded(s).g, 0.35f);
  // The map is redrawn every shadowEvery frames: over that many, the slab went into it.
  int casters = 0;
  for (int i = 0; i < QualitySettings::levels()[4].shadowEvery; ++i) {
    rt->frame(1.0f / 30.0f);
    casters += renderer->stats().shadowCasters;
  }
  EXPECT_GT(casters, 0);
  // A caster that is switched off leaves the floor lit.
  slab->getComponent<MeshRenderer>()->castShadows = false;
  const Image off = frameAndShoot("nocast");
  EXPECT_LT(std::abs(open(off).g - shaded(off).g), 0.05f);
}

TEST_F(SunShadow, LowestQualityDrawsNoMapButABlobUnderItsCarrier) {
  rt->quality().setQualityLevel(0);
  scene();
  const Image bare = frameAndShoot("nomap");
  EXPECT_LT(std::abs(open(bare).g - shaded(bare).g), 0.05f) << "no shadow map at VeryLow";
  EXPECT_EQ(renderer->stats().shadowCasters, 0);
  // A blob under the slab, at its feet on the ground.
  GameObject* b = rt->createObject("blob");
  b->transform().setPosition(Vec3(0, 2, 1.9f));
  b->addComponent<BlobShadow>(1.2f);
  const Image blob = frameAndShoot("blob");
  EXPECT_GT(open(blob).g - shaded(blob).g, 0.2f);
  EXPECT_EQ(renderer->stats().blobShadows, 1);
  // It fades as its carrier rises and is gone above fadeHeight.
  b->transform().setPosition(Vec3(0, 20, 1.9f));
  const Image high = frameAndShoot("blob_high");
  EXPECT_LT(std::abs(open(high).g - shaded(high).g), 0.05f);
}

// The sky pass is cut to the rows above the horizon: whichever way the camera looks or rolls,
// every pixel still shows the gradient its view ray should see.
TEST_F(Lighting, SkyMatchesEachPixelsViewRayWhereverTheHorizonLies) {
  RenderSettings& rs = RenderSettings::of(*rt);
  rs.skyGradient = true;
  rs.skyColor = Vec4(0.1f, 0.2f, 0.9f, 1.0f);
  rs.skyHorizonColor = Vec4(0.9f, 0.9f, 0.8f, 1.0f);
  Camera* cam = camera(Vec3(0, 5, 0), Vec3(0, 5, 1));
  struct Case {
    float pitch, roll;  // degrees, up and clockwise
  } cases[] = {{0, 0}, {-12, 0}, {20, 0}, {5, 25}, {-5, -40}, {-40, 0}, {10, 180}};
  for (const Case& c : cases) {
    cam->transform().setRotation(angleAxis(-c.pitch, Vec3(1, 0, 0)) * angleAxis(c.roll, Vec3(0, 0, 1)));
    const Image s = frameAndShoot("sky_rows");
    int wrong = 0;
    for (int y = 2; y < s.h; y += 8)
      for (int x = 2; x < s.w; x += 8) {
        const Ray ray = cam->screenPointToRay(Vec2(x + 0.5f, y + 0.5f), window.size());
        wrong += glm::length(s.at(x, y) - rs.skyFor(ray.direction)) > 0.08f;
      }
    EXPECT_EQ(wrong, 0) << "pitch " << c.pitch << " roll " << c.roll;
  }
}

// The lowest level draws the scene at a fraction of the window and stretches it over the
// window: the same picture, a little softer, under a full-size GUI.
TEST_F(Lighting, ReducedRenderScaleStretchesTheSceneOverTheWholeWindow) {
  ASSERT_LT(QualitySettings::levels()[0].renderScale, 1.0f);
  ASSERT_EQ(QualitySettings::levels()[1].renderScale, 1.0f);
  RenderSettings& rs = RenderSettings::of(*rt);
  rs.sunDirection = glm::normalize(Vec3(0.3f, -1.0f, 0.2f));
  Camera* cam = camera(Vec3(0, 6, -8), Vec3(0, 0, 4));
  place(Mesh::plane(Vec2(40.0f)), Vec4(0.3f, 0.7f, 0.3f, 1), Vec3(0));
  place(Mesh::box(Vec3(2.0f)), Vec4(0.9f, 0.1f, 0.1f, 1), Vec3(-3, 1, 4));
  place(Mesh::box(Vec3(2.0f)), Vec4(0.1f, 0.1f, 0.9f, 1), Vec3(4, 1, 8));
  rt->quality().setQualityLevel(1);
  const Image full = frameAndShoot("scale_full");
  rt->quality().setQualityLevel(0);
  const Image scaled = frameAndShoot("scale_low");
  ASSERT_EQ(scaled.w, full.w);
  ASSERT_EQ(scaled.h, full.h);
  // Each box where it was, in its colour, and the sky in the top corners.
  for (const Vec3& p : {Vec3(-3, 1, 3), Vec3(4, 1, 7)})
    EXPECT_LT(glm::length(at(scaled, cam, p) - at(full, cam, p)), 0.1f);
  EXPECT_LT(glm::length(scaled.at(2, 2) - full.at(2, 2)), 0.05f);
  EXPECT_LT(glm::length(scaled.at(full.w - 3, 2) - full.at(full.w - 3, 2)), 0.05f);
  // Only edges differ: the mean difference is small, but the picture is not the same one.
  double diff = 0.0;
  for (size_t i = 0; i < full.rgb.size(); ++i) diff += std::abs(int(full.rgb[i]) - int(scaled.rgb[i]));
  diff /= static_cast<double>(full.rgb.size()) * 255.0;
  EXPECT_LT(diff, 0.02);
  EXPECT_GT(diff, 0.0);
}
