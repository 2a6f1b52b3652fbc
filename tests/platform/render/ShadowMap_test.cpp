// The sun's shadow map kept from frame to frame, drawn for real under a private Xvfb: still
// casters stay in it without being drawn again, moving casters' shadows follow them, a still
// caster that moves or goes takes its old shadow with it, and the map slides with the camera.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "tests/platform/render/WindowedFixture.h"

using namespace stomp;

namespace {

using stomp::testing::Image;

// A white floor under a sun nearly overhead, seen from above and behind, at the top quality.
class ShadowMap : public stomp::testing::WindowedTest<320, 180> {
 protected:
  void SetUp() override {
    WindowedTest::SetUp();
    if (::testing::Test::IsSkipped() || HasFatalFailure()) return;
    rt->quality().setQualityLevel(QualitySettings::levelCount() - 1);
    RenderSettings& rs = RenderSettings::of(*rt);
    rs.sunDirection = glm::normalize(Vec3(0.0f, -1.0f, 0.3f));
    rs.ambientColor = Vec3(0.3f);
    rs.sunColor = Vec3(0.7f);
    rs.shadowStrength = 0.8f;
    cam = camera(Vec3(0, 14, 12));
    cam->transform().lookAt(Vec3(0));
    place(Mesh::plane(Vec2(200.0f)), Vec3(0), Vec4(1))->getComponent<MeshRenderer>()->castShadows = false;
  }
  GameObject* place(std::shared_ptr<Mesh> mesh, const Vec3& pos, const Vec4& colour = Vec4(0.9f, 0.2f, 0.2f, 1)) {
    GameObject* o = rt->createObject(mesh->name());
    o->transform().setPosition(pos);
    o->addComponent<MeshRenderer>(std::move(mesh), Material::make("m", colour));
    return o;
  }
  // A metre cube floating two metres up: its shadow falls 0.6 m beyond it, clear of it on screen.
  GameObject* cube(const Vec3& at) { return place(Mesh::box(Vec3(1.0f)), Vec3(at.x, 2.0f, at.z)); }
  static Vec3 shadowOf(const Vec3& at) { return Vec3(at.x, 0.0f, at.z + 0.6f); }
  // The floor at a point is in shadow: darker than open floor far from every caster.
  bool shaded(const Image& s, const Vec3& floor) {
    const Vec2 p = pixelOf(cam, floor), o = pixelOf(cam, Vec3(0, 0, 6));
    return s.at(static_cast<int>(o.x), static_cast<int>(o.y)).g - s.at(static_cast<int>(p.x), static_cast<int>(p.y)).g > 0.25f;
  }
  // Two seconds: every caster standing still counts as still by then, however often the
  // quality redraws the map.
  void settle() {
    for (int i = 0; i < 120; ++i) rt->frame(1.0f / 60.0f);
  }
  Camera* cam = nullptr;
};

}  // namespace

TEST_F(ShadowMap, StillCastersStayInTheMapUndrawnWhileAMovingCastersShadowFollowsIt) {
  const Vec3 still(-4, 0, -1), from(2, 0, -2);
  cube(still);
  GameObject* mover = cube(from);
  settle();
  // The mover walks 3 m, a little each frame: the still cube is not drawn again meanwhile.
  int redrawn = 0;
  for (int i = 1; i <= 30; ++i) {
    mover->transform().setPosition(Vec3(from.x + 0.1f * static_cast<float>(i), 2.0f, from.z));
    rt->frame(1.0f / 60.0f);
    if (i > 1) redrawn += renderer->stats().shadowCached;
  }
  EXPECT_EQ(redrawn, 0) << "a still caster was drawn again although nothing near it changed";
  const Vec3 to(from.x + 3.0f, 0, from.z);
  const Image s = frameAndShoot("follow", 1);
  EXPECT_TRUE(shaded(s, shadowOf(still))) << "the still cube's shadow, from the kept map";
  EXPECT_TRUE(shaded(s, shadowOf(to))) << "the mover's shadow where it is now";
  EXPECT_FALSE(shaded(s, shadowOf(from))) << "no shadow left where the mover started";
  EXPECT_FALSE(shaded(s, Vec3(0, 0, 3))) << "open floor";
}

// A still caster, once in the kept map, changes: its old shadow must go.
TEST_F(ShadowMap, AStillCasterThatMovesOrGoesTakesItsShadowWithIt) {
  struct Case {
    const char* what;
    std::function<void(Runtime&, GameObject*)> change;
    bool castsAtNewPlace;
  };
  const Vec3 at(-1, 0, -1), moved(3, 0, -2);
  const Case cases[] = {
      {"moved", [&](Runtime&, GameObject* o) { o->transform().setPosition(Vec3(moved.x, 2.0f, moved.z)); }, true},
      {"destroyed", [](Runtime& r, GameObject* o) { r.destroy(o); }, false},
      {"deactivated", [](Runtime&, GameObject* o) { o->setActive(false); }, false},
      {"no longer casting", [](Runtime&, GameObject* o) { o->getComponent<MeshRenderer>()->castShadows = false; }, false},
      {"renderer disabled", [](Runtime&, GameObject* o) { o->getComponent<MeshRenderer>()->setEnabled(false); }, false},
  };
  GameObject* witness = cube(Vec3(-5, 0, 1));  // another still caster: its shadow stays
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* o = cube(at);
    settle();
    const Image before = frameAndShoot("still_before", 1);
    ASSERT_TRUE(shaded(before, shadowOf(at)));
    c.change(*rt, o);
    const Image after = frameAndShoot("still_after", 2);
    EXPECT_FALSE(shaded(after, shadowOf(at))) << "its old shadow is still in the map";
    EXPECT_EQ(shaded(after, shadowOf(moved)), c.castsAtNewPlace);
    EXPECT_TRUE(shaded(after, shadowOf(Vec3(-5, 0, 1))));
    if (!o->destroyed()) rt->destroy(o);
    rt->frame(1.0f / 60.0f);
  }
  (void)witness;
}

// The camera glides: the map slides over the texture by whole texels, and every still shadow
// stays on its own spot of floor, whichever way it went.
TEST_F(ShadowMap, TheMapSlidesWithTheCameraAndKeepsEveryShadowInPlace) {
  const Vec3 casters[] = {Vec3(-4, 0, -1), Vec3(3, 0, -3), Vec3(1, 0, 2)};
  for (const Vec3& c : casters) cube(c);
  settle();
  const Vec3 moves[] = {Vec3(0.7f, 0, 0.3f), Vec3(-1.9f, 0, 1.1f), Vec3(0.05f, 0, -2.3f), Vec3(2.6f, 0, -0.4f)};
  Vec3 offset(0.0f);
  for (const Vec3& m : moves) {
    offset += m;
    SCOPED_TRACE(::testing::Message() << "camera moved by " << offset.x << ", " << offset.z);
    // Glided there over a few frames.
    const Vec3 start = cam->transform().position();
    for (int i = 1; i <= 4; ++i) {
      cam->transform().setPosition(start + m * (static_cast<float>(i) / 4.0f));
      cam->transform().lookAt(offset);
      rt->frame(1.0f / 60.0f);
    }
    const Image s = frameAndShoot("slide", 1);
    for (const Vec3& c : casters) EXPECT_TRUE(shaded(s, shadowOf(c))) << "caster at " << c.x << ", " << c.z;
    for (const Vec3& open : {Vec3(-2, 0, 4), Vec3(5, 0, 1), Vec3(-1, 0, -2)}) EXPECT_FALSE(shaded(s, open)) << "open floor";
  }
}

// A long glide: a caster beyond the map's reach comes into it and casts, and one the map left
// behind leaves no shadow where its texels wrapped round to.
TEST_F(ShadowMap, ALongGlideBringsFarCastersInAndLeavesNoShadowBehind) {
  const float reach = QualitySettings::levels().back().shadowDistance * 0.5f;
  const Vec3 far(reach + 6.0f, 0, 0), behind(-reach + 10.0f, 0, -1);
  cube(far);
  cube(behind);
  settle();
  const float glide = 30.0f;
  const Vec3 start = cam->transform().position();
  for (int i = 1; i <= 30; ++i) {
    const Vec3 d(glide * static_cast<float>(i) / 30.0f, 0, 0);
    cam->transform().setPosition(start + d);
    cam->transform().lookAt(d);
    rt->frame(1.0f / 60.0f);
  }
  const Image s = frameAndShoot("glide", 2);
  EXPECT_TRUE(shaded(s, shadowOf(far))) << "the caster that came into reach";
  // Where the one left behind lands when its texels wrap round the map's width.
  EXPECT_FALSE(shaded(s, shadowOf(behind + Vec3(2.0f * reach, 0, 0)))) << "a ghost of the caster left behind";
  EXPECT_FALSE(shaded(s, Vec3(glide, 0, 4))) << "open floor";
}
