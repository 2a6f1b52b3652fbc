// Skinned meshes: vertices follow their bones by their weights (on the CPU twin of the vertex
// shader, and drawn for real under Xvfb, shadow included), and the culling box follows the pose.
#include "platform/render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "tests/platform/render/WindowedFixture.h"

using namespace stomp;

namespace {

// A bar four metres along +x from the object, in eight boxes; bone 0 carries x < 1.6, bone 1
// x > 2.4, and a smooth blend in between.
std::shared_ptr<Mesh> bar() {
  auto m = std::make_shared<Mesh>("bar");
  for (int i = 0; i < 8; ++i) m->append(*Mesh::box(Vec3(0.5f, 0.6f, 0.6f)), glm::translate(Mat4(1.0f), Vec3(0.25f + 0.5f * i, 0, 0)));
  std::vector<Mesh::BoneIndices> idx(m->vertices().size(), Mesh::BoneIndices{0, 1, 0, 0});
  std::vector<Vec4> w;
  for (const Vec3& v : m->vertices()) {
    const float t = glm::smoothstep(1.6f, 2.4f, v.x);
    w.push_back(Vec4(1.0f - t, t, 0, 0));
  }
  m->setSkin(std::move(idx), std::move(w));
  return m;
}

struct Rig {
  GameObject* body;
  Transform *b0, *b1;
  SkinnedMeshRenderer* r;
};

Rig rig(Runtime& rt, const Vec3& at, std::shared_ptr<Material> mat) {
  Rig g;
  g.body = rt.createObject("body");
  g.body->transform().setPosition(at);
  GameObject* b0 = rt.createObject("bone0", g.body);
  GameObject* b1 = rt.createObject("bone1", b0);
  b1->transform().setLocalPosition(Vec3(2, 0, 0));
  g.b0 = &b0->transform();
  g.b1 = &b1->transform();
  GameObject* skin = rt.createObject("skin", g.body);
  g.r = skin->addComponent<SkinnedMeshRenderer>(bar(), std::vector<std::shared_ptr<Material>>{std::move(mat)});
  EXPECT_TRUE(g.r->bind({g.b0, g.b1}));
  return g;
}

}  // namespace

TEST(SkinnedMesh, ABentBoneMovesItsVerticesByTheirWeights) {
  Runtime rt;
  Rig g = rig(rt, Vec3(1, 2, 3), Material::make("m"));
  ASSERT_TRUE(g.r->skinning());
  const Mesh& m = *g.r->sharedMesh();
  // At rest every vertex is where the mesh says, on the object.
  for (int v = 0; v < m.vertexCount(); ++v)
    EXPECT_LT(glm::length(g.r->skinnedVertex(v) - (m.vertices()[static_cast<size_t>(v)] + Vec3(1, 2, 3))), 1e-5f);
  const Quat bend = angleAxis(90.0f, Vec3(0, 1, 0));
  g.b1->setLocalRotation(bend);
  const Vec3 pivot = g.b1->position();
  int full0 = 0, full1 = 0, shared = 0;
  for (int v = 0; v < m.vertexCount(); ++v) {
    const Vec3 rest = m.vertices()[static_cast<size_t>(v)] + Vec3(1, 2, 3);
    const Vec3 turned = pivot + bend * (rest - pivot);
    const float w1 = m.boneWeights()[static_cast<size_t>(v)][1];
    const Vec3 want = rest * (1.0f - w1) + turned * w1;
    EXPECT_LT(glm::length(g.r->skinnedVertex(v) - want), 1e-4f) << v;
    full0 += w1 == 0.0f, full1 += w1 == 1.0f, shared += w1 > 0.0f && w1 < 1.0f;
  }
  EXPECT_GT(full0, 0);
  EXPECT_GT(full1, 0);
  EXPECT_GT(shared, 0);
  // The bar's end now points along the bend: the culling box holds every posed vertex.
  const Bounds b = g.r->bounds();
  for (int v = 0; v < m.vertexCount(); ++v) {
    const Vec3 p = g.r->skinnedVertex(v);
    EXPECT_TRUE(Bounds(b.center, b.extents + Vec3(1e-4f)).contains(p)) << v;
  }
  EXPECT_GT(b.size().z, 1.9f) << "the box turned with the bone";
}

TEST(SkinnedMesh, ARendererWithAMissingBoneOrNoSkinDrawsRigidly) {
  Runtime rt;
  GameObject* o = rt.createObject("o");
  auto* plain = o->addComponent<SkinnedMeshRenderer>(Mesh::box(), std::vector<std::shared_ptr<Material>>{Material::make("m")});
  EXPECT_TRUE(plain->bind({&o->transform()}));
  EXPECT_FALSE(plain->skinning()) << "a mesh without weights is not skinned";
  GameObject* p = rt.createObject("p");
  auto* broken = p->addComponent<SkinnedMeshRenderer>(bar(), std::vector<std::shared_ptr<Material>>{Material::make("m")});
  EXPECT_FALSE(broken->bind({&p->transform(), nullptr}));
  EXPECT_FALSE(broken->skinning());
  EXPECT_LT(glm::length(broken->bounds().center - p->transform().position() - broken->sharedMesh()->bounds().center), 1e-5f);
}

namespace {

class SkinnedDrawing : public stomp::testing::WindowedTest<320, 240> {};

}  // namespace

// Seen from above: a red bar at 1.5 m over a white floor, the sun low from -x so the bar's
// shadow falls a metre towards +x. Bending the far bone swings the bar's end round and its
// shadow goes with it.
TEST_F(SkinnedDrawing, TheBentBarAndItsShadowMoveOnScreen) {
  rt->quality().setQualityLevel(4);
  RenderSettings& rs = RenderSettings::of(*rt);
  rs.sunDirection = glm::normalize(Vec3(0.7f, -1.0f, 0.0f));
  rs.ambientColor = Vec3(0.3f);
  rs.sunColor = Vec3(0.7f);
  rs.shadowStrength = 0.8f;
  rs.fog = false;
  Camera* cam = camera(Vec3(2.5f, 13, -2));
  cam->transform().lookAt(Vec3(2.5f, 0, 0.5f));
  GameObject* floor = rt->createObject("floor");
  floor->addComponent<MeshRenderer>(Mesh::plane(Vec2(40.0f)), Material::make("floor", Vec4(1)));
  Rig g = rig(*rt, Vec3(0, 1.5f, 0), Material::make("red", Vec4(0.9f, 0.1f, 0.1f, 1)));
  auto pixel = [&](const stomp::testing::Image& img, const Vec3& world) {
    const Vec2 p = pixelOf(cam, world);
    return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  auto red = [](const Vec3& c) { return c.r > 0.4f && c.g < 0.2f; };
  const Vec3 endOnBar(3.5f, 1.5f, 0), endShadow(3.5f + 1.5f * 0.7f, 0, 0), floorOpen(4.0f, 0, -2.5f);
  const auto straight = frameAndShoot("straight", 3);
  EXPECT_TRUE(red(pixel(straight, endOnBar)));
  EXPECT_GT(pixel(straight, floorOpen).g - pixel(straight, endShadow).g, 0.3f) << "the end's shadow on the floor";

  g.b1->setLocalRotation(angleAxis(90.0f, Vec3(0, 1, 0)));
  const Vec3 swung = g.b1->position() + g.b1->rotation() * Vec3(1.5f, 0, 0);
  ASSERT_GT(std::abs(swung.z), 1.0f);
  const auto bent = frameAndShoot("bent", 3);
  EXPECT_FALSE(red(pixel(bent, endOnBar))) << "the end left its old place";
  EXPECT_TRUE(red(pixel(bent, swung))) << "and is drawn where the bone took it";
  EXPECT_LT(std::abs(pixel(bent, floorOpen).g - pixel(bent, endShadow).g), 0.05f) << "its old shadow is gone";
  const Vec3 swungShadow(swung.x + 1.5f * 0.7f, 0, swung.z);
  EXPECT_GT(pixel(bent, floorOpen).g - pixel(bent, swungShadow).g, 0.3f) << "the shadow followed";
}
