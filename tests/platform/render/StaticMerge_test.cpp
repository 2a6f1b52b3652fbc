/*
 * Checks that mergeStatic turns many small renderers into one per material without moving or
 * losing geometry. The fixture builds a camera and a town of eight separate meshes under one root;
 * each test merges some or all of the root's children and compares batch counts, triangles, world
 * bounds or enabled flags. The counts come from the batch list that collect returns for the
 * camera, so no window is opened.
 */
#include "platform/render/StaticMerge.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

using namespace stomp;

namespace {

class MergeTest : public ::testing::Test {
 protected:
  MergeTest() {
    render = rt.addSystem<RenderSystem>();
    GameObject* cam = rt.createObject("Camera");
    cam->transform().setPosition(Vec3(0, 30, -40));
    cam->transform().lookAt(Vec3(0, 0, 0));
    camera = cam->addComponent<Camera>();
    // The camera sits 50 units from the origin (30 up, 40 back), so a far plane at 500 leaves the
    // whole town within its depth range.
    camera->farClipPlane = 500.0f;
    root = rt.createObject("Town");
    // Roads and walls: every piece its own mesh, two materials between them.
    for (int i = 0; i < 6; ++i) {
      GameObject* o = rt.createObject("Road" + std::to_string(i), root);
      o->transform().setPosition(Vec3(-15.0f + 6.0f * static_cast<float>(i), 0, 0));
      // Angles run from 0 to 75 degrees and lengths from 8 to 13, so a merge that ignored a
      // piece's own rotation or mesh would change the result.
      o->transform().setRotation(angleAxis(15.0f * static_cast<float>(i), Vec3(0, 1, 0)));
      o->addComponent<MeshRenderer>(Mesh::box(Vec3(4, 0.1f, 8 + static_cast<float>(i))), road);
    }
    for (int i = 0; i < 2; ++i) {
      GameObject* o = rt.createObject("Wall" + std::to_string(i), root);
      o->transform().setPosition(Vec3(i ? 20.0f : -20.0f, 1.5f, 0));
      o->addComponent<MeshRenderer>(Mesh::box(Vec3(1, 3, 30 + static_cast<float>(i))), wall);
    }
  }
  int batches() { return static_cast<int>(render->collect(rt, *camera, Vec2(1280, 720)).size()); }
  int triangles() {
    int n = 0;
    for (const DrawBatch& b : render->collect(rt, *camera, Vec2(1280, 720))) n += b.mesh->triangleCount();
    return n;
  }

  Runtime rt;
  RenderSystem* render = nullptr;
  Camera* camera = nullptr;
  GameObject* root = nullptr;
  std::shared_ptr<Material> road = Material::make("road");
  std::shared_ptr<Material> wall = Material::make("wall");
};

}  // namespace

TEST_F(MergeTest, OneBatchPerMaterialInsteadOfOnePerMesh) {
  rt.frame(1.0f / 60.0f);
  // Six roads and two walls share no mesh, which gives 6 + 2 = 8 batches; one mesh per material
  // later leaves 2.
  EXPECT_EQ(batches(), 8);
  const int before = triangles();
  const StaticMergeResult r = mergeStatic(rt, *root, root->children());
  EXPECT_EQ(r.renderersMerged, 8);
  EXPECT_EQ(r.meshesMade, 2);
  rt.frame(1.0f / 60.0f);
  EXPECT_EQ(batches(), 2);
  EXPECT_EQ(triangles(), before) << "the same geometry, fewer draws";
}

TEST_F(MergeTest, TheMergedGeometryStaysWhereThePiecesWere) {
  Bounds before;
  bool first = true;
  for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>()) {
    // Starts from the first renderer's box, because a default Bounds could add an extent of its
    // own to the union.
    if (first) before = r->bounds();
    else before.encapsulate(r->bounds());
    first = false;
  }
  root->transform().setPosition(Vec3(3, 0, 2));  // a root away from the origin, pieces moved along
  mergeStatic(rt, *root, root->children());
  Bounds after;
  first = true;
  // Only enabled renderers are measured, so source pieces switched off by the merge cannot hide
  // misplaced geometry.
  for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>())
    if (r->enabled()) {
      if (first) after = r->bounds();
      else after.encapsulate(r->bounds());
      first = false;
    }
  // The first bounds were taken before the root moved, so both corners must shift by exactly (3,
  // 0, 2). Mixing up world and root space would apply the offset twice or drop it.
  EXPECT_NEAR(glm::length(after.min() - (before.min() + Vec3(3, 0, 2))), 0.0f, 1e-3f);
  EXPECT_NEAR(glm::length(after.max() - (before.max() + Vec3(3, 0, 2))), 0.0f, 1e-3f);
}

TEST_F(MergeTest, RenderersWithSeveralMaterialsAreLeftAlone) {
  GameObject* house = rt.createObject("House", root);
  auto mesh = Mesh::box(Vec3(2));
  mesh->append(*Mesh::box(Vec3(1)), Mat4(1.0f), true);
  auto* r = house->addComponent<MeshRenderer>(mesh, wall);
  r->setMaterials({wall, road});
  // The list holds just the house, so the roads and walls cannot add to the merged count.
  const StaticMergeResult res = mergeStatic(rt, *root, {house});
  EXPECT_EQ(res.renderersMerged, 0);
  EXPECT_TRUE(r->enabled());
}
