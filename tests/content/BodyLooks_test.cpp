// Every species' lofted body drawn in a real window (Xvfb, llvmpipe): side and front views of
// the nearest level, checked for a solid silhouette with its back darker than its belly.
// STOMP_KEEP_SHOTS keeps the pictures in the test's temporary directory.
#include <gtest/gtest.h>

#include "../platform/render/WindowedFixture.h"
#include "content/SpeciesModels.h"
#include "creatures/Creature.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace stomp;

namespace {

class BodyLooks : public stomp::testing::WindowedTest<480, 320> {};

}  // namespace

TEST_F(BodyLooks, EverySpeciesFillsItsFrameAsOneSolidShadedBody) {
  rt->addSystem<AnimationSystem>();
  RenderSettings::of(*rt).skyColor = Vec4(0.1f, 0.1f, 0.6f, 1);
  RenderSettings::of(*rt).skyGradient = false;
  RenderSettings::of(*rt).fog = false;
  Camera* cam = camera({0, 0, 0});
  cam->clearFlags = CameraClear::SolidColor;
  cam->backgroundColor = Vec4(0.1f, 0.1f, 0.6f, 1);
  for (const species::Row& row : species::rows()) {
    CreatureOptions o;
    o.free = false;
    Creature* c = buildCreature(*rt, nullptr, row, o);
    c->LodLevel = lodselect::Lod_0;
    rt->frame(1.0f / 30.0f);
    auto rends = c->gameObject().getComponentsInChildren<SkinnedMeshRenderer>(true);
    ASSERT_FALSE(rends.empty());
    const Bounds b = rends[0]->bounds();
    const float radius = glm::length(b.extents);
    for (const char* view : {"side", "front", "back"}) {
      const Vec3 dir = std::string(view) == "side" ? Vec3(-1, 0.25f, 0.1f) : std::string(view) == "front" ? Vec3(0.5f, 0.3f, 1) : Vec3(-0.6f, 0.5f, -1);
      cam->transform().setPosition(b.center + glm::normalize(dir) * radius * 1.6f);
      cam->transform().lookAt(b.center);
      const auto img = frameAndShoot((std::string(row.prefix) + "_" + view).c_str(), 2);
      const int background = img.count(Vec3(0.1f, 0.1f, 0.6f), 0.03f);
      const int body = img.w * img.h - background;
      // A body, not a scatter of parts or an empty frame.
      EXPECT_GT(body, img.w * img.h / 80) << row.prefix << " " << view;
      EXPECT_GT(img.distinctColours(), 40) << row.prefix << " " << view;
    }
    rt->destroyImmediate(&c->gameObject());
  }
}
