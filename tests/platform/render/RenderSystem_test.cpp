#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/render/LODGroup.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Terrain.h"

using namespace stomp;
using stomp::testing::RenderFixture;

TEST(RenderSystem, HeadlessVisibilityFollowsTheCameraFrustum) {
  RenderFixture f;
  Camera* cam = f.camera();
  cam->farClipPlane = 100.0f;
  auto* ahead = f.box({0, 0, 10});
  auto* behind = f.box({0, 0, -10});
  auto* farAway = f.box({0, 0, 150});
  auto* offToTheSide = f.box({60, 0, 10});  // far outside a 60° view at 10 m
  auto* edge = f.box({0, 0, 100.4f});         // its near face is still inside the far plane
  auto* disabled = f.box({0, 0, 12});
  disabled->setEnabled(false);
  auto* inactive = f.box({0, 0, 14});
  inactive->gameObject().setActive(false);
  f.frame();
  EXPECT_TRUE(ahead->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_FALSE(farAway->isVisible());
  EXPECT_FALSE(offToTheSide->isVisible());
  EXPECT_TRUE(edge->isVisible());
  EXPECT_FALSE(disabled->isVisible());
  EXPECT_FALSE(inactive->isVisible());
  EXPECT_EQ(f.render->stats().visible, 2);
  EXPECT_EQ(f.render->stats().culledByFrustum, 3);

  // Turning round swaps what is seen; the flags are fresh every frame.
  cam->transform().setRotation(angleAxis(180.0f, {0, 1, 0}));
  f.frame();
  EXPECT_FALSE(ahead->isVisible());
  EXPECT_TRUE(behind->isVisible());
}

TEST(RenderSystem, NothingIsVisibleWithoutACamera) {
  RenderFixture f;
  auto* r = f.box({0, 0, 5});
  Camera* cam = f.camera();
  f.frame();
  ASSERT_TRUE(r->isVisible());
  cam->gameObject().setActive(false);
  f.frame();
  EXPECT_FALSE(r->isVisible());
}

TEST(RenderSystem, CullingMaskHidesLayersTheCameraDoesNotDraw) {
  RenderFixture f;
  Camera* cam = f.camera();
  auto* onFive = f.box({0, 0, 5});
  onFive->gameObject().setLayer(5);
  auto* onZero = f.box({1, 0, 5});
  cam->cullingMask = ~(1u << 5);
  f.frame();
  EXPECT_FALSE(onFive->isVisible());
  EXPECT_TRUE(onZero->isVisible());
}

TEST(RenderSystem, BatchesGroupRenderersByMaterialMeshAndSubmesh) {
  RenderFixture f;
  Camera* cam = f.camera();
  auto red = Material::make("red", {1, 0, 0, 1});
  auto blue = Material::make("blue", {0, 0, 1, 1});
  for (int i = 0; i < 30; ++i) f.box({float(i % 6) - 3, float(i / 6) - 2, 20}, nullptr, i % 3 ? red : blue);
  // A two-part creature body: body material on submesh 0, eyes on submesh 1.
  auto body = std::make_shared<Mesh>("body");
  body->append(*Mesh::capsule());
  body->append(*Mesh::sphere(0.1f), Mat4(1.0f), true);
  GameObject* dino = f.rt.createObject("dino");
  dino->transform().setPosition({0, 0, 8});
  dino->addComponent<SkinnedMeshRenderer>(body, std::vector<std::shared_ptr<Material>>{red, blue});

  const auto batches = f.render->collect(f.rt, *cam, {1280, 720});
  ASSERT_EQ(batches.size(), 4u);
  int cubes = 0;
  for (const DrawBatch& b : batches) {
    if (b.mesh == f.cube) {
      cubes += static_cast<int>(b.models.size());
      EXPECT_EQ(b.models.size(), b.material == red.get() ? 20u : 10u);
    } else {
      EXPECT_EQ(b.mesh, body);
      EXPECT_EQ(b.models.size(), 1u);
      EXPECT_EQ(b.material, b.submesh == 0 ? red.get() : blue.get());
    }
  }
  EXPECT_EQ(cubes, 30);
}

namespace {

// Three levels of a unit-sized model: thresholds 0.6, 0.3 and 0.1 of the screen height.
struct LodModel {
  LODGroup* group;
  MeshRenderer* level[3];
};

LodModel lodModel(RenderFixture& f, float distance) {
  GameObject* root = f.rt.createObject("tree");
  root->transform().setPosition({0, 0, distance});
  LodModel m{root->addComponent<LODGroup>(), {}};
  std::vector<LOD> lods;
  const float thresholds[3] = {0.6f, 0.3f, 0.1f};
  for (int i = 0; i < 3; ++i) {
    m.level[i] = f.box({0, 0, distance}, root);
    lods.push_back({thresholds[i], {m.level[i]}});
  }
  EXPECT_TRUE(m.group->setLODs(lods));
  return m;
}

}  // namespace

TEST(LODGroup, ChoosesTheLevelByOnScreenHeight) {
  // A 1 m model at distance d covers 1 / (2 d tan 30°) of a 60° view.
  struct Case {
    float distance;
    int level;
  };
  for (const Case c : {Case{1.0f, 0}, Case{1.4f, 0}, Case{2.5f, 1}, Case{5.0f, 2}, Case{20.0f, -1}}) {
    SCOPED_TRACE(c.distance);
    RenderFixture f;
    f.rt.quality().setQualityLevel(3);  // LOD bias 1
    f.camera();
    LodModel m = lodModel(f, c.distance);
    EXPECT_NEAR(m.group->size, 1.0f, 1e-4f);
    f.frame();
    EXPECT_EQ(m.group->currentLOD(), c.level);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m.level[i]->isVisible(), i == c.level) << "level " << i;
  }
}

TEST(LODGroup, ForcedLevelWinsUntilHandedBack) {
  RenderFixture f;
  f.rt.quality().setQualityLevel(3);
  f.camera();
  LodModel m = lodModel(f, 20.0f);  // automatic: culled
  m.group->forceLOD(1);
  f.frame();
  EXPECT_TRUE(m.level[1]->isVisible());
  EXPECT_FALSE(m.level[0]->isVisible());
  EXPECT_EQ(m.group->currentLOD(), 1);
  m.group->forceLOD(-1);
  f.frame();
  EXPECT_EQ(m.group->currentLOD(), -1);
  EXPECT_FALSE(m.level[1]->isVisible());

  LogCapture log;
  m.group->forceLOD(3);
  EXPECT_TRUE(log.contains("has no level 3"));
  EXPECT_EQ(m.group->forcedLOD(), -1);
}

TEST(LODGroup, LowerQualityLevelsSwitchToCoarserModelsSooner) {
  RenderFixture f;
  f.camera();
  LodModel m = lodModel(f, 1.4f);  // 0.62 of the screen: level 0 at bias 1
  f.rt.quality().setQualityLevel(0);  // bias 0.4: counts as 0.25
  f.frame();
  EXPECT_EQ(m.group->currentLOD(), 2);
  f.rt.quality().setQualityLevel(2);  // bias 0.8: counts as 0.49
  f.frame();
  EXPECT_EQ(m.group->currentLOD(), 1);
  f.rt.quality().setQualityLevel(4);
  f.frame();
  EXPECT_EQ(m.group->currentLOD(), 0);
}

TEST(LODGroup, RefusesLevelsWhoseThresholdsDoNotFall) {
  RenderFixture f;
  auto* r = f.box({0, 0, 5});
  auto* g = r->gameObject().addComponent<LODGroup>();
  LogCapture log;
  EXPECT_FALSE(g->setLODs({{0.2f, {r}}, {0.5f, {r}}}));
  EXPECT_TRUE(log.contains("needs a lower threshold"));
  EXPECT_EQ(g->lodCount(), 0);
}

TEST(LODGroup, ForgetsRenderersThatWereDestroyed) {
  RenderFixture f;
  f.camera();
  LodModel m = lodModel(f, 1.0f);
  f.rt.destroy(&m.level[0]->gameObject());
  f.frame();
  f.frame();
  EXPECT_TRUE(m.group->levelRenderers(0).empty());
  EXPECT_EQ(m.group->currentLOD(), 0);
}

TEST(Camera, MainPrefersTheTaggedCameraAndSkipsInactiveOnes) {
  RenderFixture f;
  EXPECT_EQ(Camera::main(f.rt), nullptr);
  Camera* plain = f.camera({}, "Untagged");
  EXPECT_EQ(Camera::main(f.rt), plain);
  Camera* tagged = f.camera({}, "MainCamera");
  EXPECT_EQ(Camera::main(f.rt), tagged);
  tagged->gameObject().setActive(false);
  EXPECT_EQ(Camera::main(f.rt), plain);
  plain->setEnabled(false);
  EXPECT_EQ(Camera::main(f.rt), nullptr);

  // Another runtime's cameras are not ours.
  Runtime other;
  other.createObject("cam")->addComponent<Camera>();
  EXPECT_EQ(Camera::main(f.rt), nullptr);
}

TEST(Camera, ProjectsPointsToPixelsFromTheTopLeft) {
  RenderFixture f;
  Camera* cam = f.camera({0, 1, 0});
  const Vec2 screen(1280, 720);
  const Vec3 centre = cam->worldToScreenPoint({0, 1, 10}, screen);
  EXPECT_NEAR(centre.x, 640.0f, 0.01f);
  EXPECT_NEAR(centre.y, 360.0f, 0.01f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
  const Vec3 rightUp = cam->worldToScreenPoint({2, 3, 10}, screen);
  EXPECT_GT(rightUp.x, 640.0f);
  EXPECT_LT(rightUp.y, 360.0f);
  // The top edge of a 60° view at 10 m is 10 tan 30° above the axis.
  const Vec3 top = cam->worldToScreenPoint({0, 1 + 10 * std::tan(glm::radians(30.0f)), 10}, screen);
  EXPECT_NEAR(top.y, 0.0f, 0.05f);

  const Ray ray = cam->screenPointToRay({640, 360}, screen);
  EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);
  const Ray toPoint = cam->screenPointToRay(Vec2(rightUp), screen);
  const Vec3 hit = toPoint.at((10.0f - toPoint.origin.z) / toPoint.direction.z);
  EXPECT_NEAR(hit.x, 2.0f, 1e-2f);
  EXPECT_NEAR(hit.y, 3.0f, 1e-2f);
}

TEST(QualitySettings, FiveNamedLevelsAndAClampedTextureLimit) {
  QualitySettings q;
  EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"VeryLow", "Low", "Medium", "High", "VeryHigh"}));
  EXPECT_EQ(q.qualityLevel(), 4);
  EXPECT_TRUE(q.setQualityLevel(2));
  EXPECT_EQ(q.current().name, "Medium");
  LogCapture log;
  EXPECT_FALSE(q.setQualityLevel(5));
  EXPECT_FALSE(q.setQualityLevel(-1));
  EXPECT_EQ(q.qualityLevel(), 2);
  EXPECT_EQ(log.count("quality level"), 2);
  q.setMasterTextureLimit(1);
  EXPECT_EQ(q.masterTextureLimit(), 1);
  q.setMasterTextureLimit(9);
  EXPECT_EQ(q.masterTextureLimit(), QualitySettings::kMaxTextureLimit);
  EXPECT_TRUE(log.contains("texture limit 9"));
}

TEST(Terrain, VegetationSettingsHideTreesAndThinDetails) {
  RenderFixture f;
  f.camera();
  GameObject* ground = f.rt.createObject("Terrain");
  Terrain* terrain = ground->addComponent<Terrain>();
  EXPECT_EQ(Terrain::activeTerrain(f.rt), terrain);
  auto* nearTree = f.box({0, 0, 30});
  auto* farTree = f.box({0, 0, 90});
  auto* house = f.box({2, 0, 30});
  terrain->addTree(*nearTree);
  terrain->addTree(*farTree);
  std::vector<MeshRenderer*> grass;
  for (int i = 0; i < 100; ++i) {
    grass.push_back(f.box({float(i % 10) - 5, -1, 10 + float(i / 10)}));
    terrain->addDetail(*grass.back());
  }
  auto visibleGrass = [&] {
    int n = 0;
    for (auto* g : grass) n += g->isVisible();
    return n;
  };

  terrain->settings.treeDistance = 50.0f;
  terrain->settings.detailObjectDistance = 40.0f;
  terrain->settings.detailObjectDensity = 0.5f;
  f.frame();
  EXPECT_TRUE(nearTree->isVisible());
  EXPECT_FALSE(farTree->isVisible());
  EXPECT_TRUE(house->isVisible());
  EXPECT_NEAR(visibleGrass(), 50, 5);

  terrain->settings.detailObjectDensity = 1.0f;
  f.frame();
  EXPECT_EQ(visibleGrass(), 100);
  terrain->settings.detailObjectDistance = 5.0f;
  f.frame();
  EXPECT_EQ(visibleGrass(), 0);

  terrain->settings.detailObjectDistance = 80.0f;
  terrain->settings.drawTreesAndFoliage = false;
  f.frame();
  EXPECT_FALSE(nearTree->isVisible());
  EXPECT_EQ(visibleGrass(), 0);
  EXPECT_TRUE(house->isVisible());

  ground->setActive(false);
  EXPECT_EQ(Terrain::activeTerrain(f.rt), nullptr);
  f.frame();
  EXPECT_TRUE(nearTree->isVisible());
}

TEST(RenderSystem, ScreenshotHeadlessSaysItIsNotAvailable) {
  RenderFixture f;
  LogCapture log;
  EXPECT_FALSE(f.render->screenshot("/tmp/never.png"));
  EXPECT_FALSE(f.render->requestScreenshot("/tmp/never.png"));
  EXPECT_EQ(log.count("screenshot is not available headless"), 2);
}

TEST(Renderer, MaterialIndexOutOfRangeIsLoggedNotFatal) {
  RenderFixture f;
  auto* r = f.box({0, 0, 0});
  LogCapture log;
  EXPECT_EQ(r->materialAt(0), f.grey.get());
  EXPECT_EQ(r->materialAt(2), nullptr);
  EXPECT_TRUE(log.contains("has no material 2"));
  // World bounds follow the object.
  r->gameObject().transform().setLocalScale({2, 1, 1});
  EXPECT_NEAR(r->bounds().extents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(r->bounds().center.z, 0.0f, 1e-5f);
}

// A software rasteriser tests depth before it shades: what stands goes near to far, casters
// or not (a house's windows), and the layers on the ground after all of it, highest first, so
// markings hide the road under them and the road the ground.
TEST(RenderSystem, StandingThingsAreDrawnNearToFarAndGroundLayersAfterThemHighestFirst) {
  RenderFixture f;
  Camera* cam = f.camera(Vec3(0, 5, 0));
  cam->farClipPlane = 200.0f;
  cam->transform().lookAt(Vec3(0, 0, 30));
  const float depths[] = {40.0f, 8.0f, 90.0f, 20.0f, 60.0f, 12.0f};
  for (float z : depths) f.box({0, 1, z}, nullptr, Material::make("own", Vec4(1.0f)));
  // A facade: casts nothing, but stands, so it keeps its place by distance.
  auto* facade = f.box({0, 1, 30}, nullptr, Material::make("facade", Vec4(1.0f)));
  facade->castShadows = false;
  // Ground layers, collected lowest first: ground, road, marking.
  std::vector<MeshRenderer*> layers;
  for (float top : {0.0f, 0.04f, 0.046f}) {
    auto* r = f.box({0, top - 0.5f, 25}, nullptr, Material::make("layer", Vec4(1.0f)));
    r->castShadows = false;
    layers.push_back(r);
  }
  const std::vector<DrawBatch> batches = f.render->collect(f.rt, *cam, Vec2(640, 360));
  ASSERT_EQ(batches.size(), 10u);
  for (size_t i = 1; i < 7; ++i)
    EXPECT_LT(batches[i - 1].models[0][3].z, batches[i].models[0][3].z) << "batch " << i;
  EXPECT_EQ(batches[3].material, facade->material()) << "between the boxes at 20 and 40 m";
  EXPECT_EQ(batches[7].material, layers[2]->material());
  EXPECT_EQ(batches[8].material, layers[1]->material());
  EXPECT_EQ(batches[9].material, layers[0]->material());
}

TEST(RenderSystem, HorizonBottomIsWhereTheLowestLevelRayMeetsTheScreen) {
  const float fov = 45.0f, aspect = 16.0f / 9.0f;
  const Mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), aspect, 0.3f, 100.0f);
  struct Case {
    float pitch, roll;  // degrees, up and clockwise
    float low, high;    // where the answer must lie
  } cases[] = {
      {0.0f, 0.0f, -0.02f, 0.02f},    // level: the middle row
      {-10.0f, 0.0f, 0.3f, 0.6f},     // looking down: above the middle
      {-30.0f, 0.0f, 1.0f, 1.0f},     // down past half the field of view: above the top
      {15.0f, 0.0f, -0.8f, -0.5f},    // looking up: below the middle
      {0.0f, 20.0f, -1.0f, -0.5f},    // rolled: the lower end of the tilted line
      {90.0f, 0.0f, -1.0f, -1.0f},    // straight up: everything may be sky
      {-10.0f, 180.0f, -1.0f, -1.0f}, // upside down: the sky is below the line
  };
  for (const Case& c : cases) {
    const Quat q = angleAxis(-c.pitch, Vec3(1, 0, 0)) * angleAxis(c.roll, Vec3(0, 0, 1));
    const Vec3 forward = q * Vec3(0, 0, 1), up = q * Vec3(0, 1, 0);
    const Mat4 view = glm::lookAtLH(Vec3(0, 10, 0), Vec3(0, 10, 0) + forward, up);
    const float b = RenderSystem::horizonBottom(proj * view, forward);
    EXPECT_GE(b, c.low) << c.pitch << " " << c.roll;
    EXPECT_LE(b, c.high) << c.pitch << " " << c.roll;
  }
}

namespace {

// A scene with something for every kind of culling: in and out of the frustum, a hidden
// layer, a disabled renderer, LOD levels near and far, vegetation a terrain thins out.
struct MixedScene {
  RenderFixture f;
  std::vector<Renderer*> all;
  Camera* cam;
  LodModel nearTree, farTree;
  explicit MixedScene(bool onDemand) : nearTree(), farTree() {
    f.render->setVisibilityOnDemand(onDemand);
    f.rt.quality().setQualityLevel(3);
    cam = f.camera();
    cam->farClipPlane = 100.0f;
    Terrain* terrain = f.rt.createObject("Terrain")->addComponent<Terrain>();
    terrain->settings.detailObjectDistance = 20.0f;
    terrain->settings.detailObjectDensity = 0.5f;
    for (int i = 0; i < 40; ++i) {
      MeshRenderer* r = f.box({float(i % 8) * 9.0f - 36.0f, 0, float(i / 8) * 30.0f - 30.0f});
      if (i % 7 == 3) r->gameObject().setLayer(5);
      if (i % 11 == 4) r->setEnabled(false);
      if (i % 5 == 2) terrain->addDetail(*r);
      all.push_back(r);
    }
    cam->cullingMask = ~(1u << 5);
    nearTree = lodModel(f, 2.5f);
    farTree = lodModel(f, 5.0f);
    for (const LodModel* m : {&nearTree, &farTree})
      for (MeshRenderer* r : m->level) all.push_back(r);
  }
  std::vector<bool> seenFrom(const Vec3& pos, float yaw) {
    cam->transform().setPosition(pos);
    cam->transform().setRotation(angleAxis(yaw, {0, 1, 0}));
    f.frame();
    std::vector<bool> seen;
    for (Renderer* r : all) seen.push_back(r->isVisible());
    return seen;
  }
};

}  // namespace

TEST(RenderSystem, VisibilityOnDemandAnswersAsTheCullingPassFlagsIt) {
  MixedScene eager(false), lazy(true);
  ASSERT_TRUE(lazy.f.render->visibilityOnDemand());
  struct Pose {
    Vec3 pos;
    float yaw;
  };
  int seen = 0;
  for (const Pose p : {Pose{{0, 0, 0}, 0.0f}, Pose{{0, 0, 0}, 180.0f}, Pose{{10, 2, -20}, 30.0f},
                       Pose{{0, 0, -3}, 0.0f}, Pose{{-30, 0, 40}, 120.0f}}) {
    SCOPED_TRACE(::testing::Message() << p.pos.x << "," << p.pos.z << " yaw " << p.yaw);
    const std::vector<bool> want = eager.seenFrom(p.pos, p.yaw);
    EXPECT_EQ(lazy.seenFrom(p.pos, p.yaw), want);
    EXPECT_EQ(lazy.nearTree.group->currentLOD(), eager.nearTree.group->currentLOD());
    EXPECT_EQ(lazy.farTree.group->currentLOD(), eager.farTree.group->currentLOD());
    for (bool b : want) seen += b;
  }
  EXPECT_GT(seen, 10) << "the poses should see a good part of the scene";
  // On demand keeps no flags and no stats: the pass did not run.
  EXPECT_EQ(lazy.f.render->stats().visible, 0);
  EXPECT_GT(eager.f.render->stats().visible, 0);
}

namespace {

// A creature's body in three levels of detail, each a skinned box bent by one bone that
// carries it a metre up and to the side of the object.
struct SkinnedLodBody {
  RenderFixture f;
  Camera* cam;
  LODGroup* group;
  std::vector<SkinnedMeshRenderer*> level;
  explicit SkinnedLodBody(bool onDemand) {
    f.render->setVisibilityOnDemand(onDemand);
    cam = f.camera();
    cam->farClipPlane = 100.0f;
    GameObject* root = f.rt.createObject("body");
    root->transform().setPosition({0, 0, 10});
    GameObject* bone = f.rt.createObject("bone", root);
    bone->transform().setLocalPosition({3, 1, 0});
    group = root->addComponent<LODGroup>();
    std::vector<LOD> lods;
    const float thresholds[3] = {0.6f, 0.3f, 0.1f};
    for (int i = 0; i < 3; ++i) {
      auto mesh = std::make_shared<Mesh>(*Mesh::box(Vec3(1.0f)));
      std::vector<Mesh::BoneIndices> idx(mesh->vertices().size(), Mesh::BoneIndices{0, 0, 0, 0});
      std::vector<Vec4> w(mesh->vertices().size(), Vec4(1, 0, 0, 0));
      EXPECT_TRUE(mesh->setSkin(std::move(idx), std::move(w)));
      GameObject* skin = f.rt.createObject("skin", root);
      auto* r = skin->addComponent<SkinnedMeshRenderer>(mesh, std::vector<std::shared_ptr<Material>>{Material::make("m")});
      EXPECT_TRUE(r->bind({&bone->transform()}));
      level.push_back(r);
      lods.push_back({thresholds[i], {r}});
    }
    EXPECT_TRUE(group->setLODs(lods));
  }
  std::vector<bool> seenFrom(const Vec3& pos, float yaw) {
    cam->transform().setPosition(pos);
    cam->transform().setRotation(angleAxis(yaw, {0, 1, 0}));
    f.frame();
    std::vector<bool> seen;
    for (Renderer* r : level) seen.push_back(r->isVisible());
    return seen;
  }
};

}  // namespace

// A skinned body meets its LOD groups before its bounds: the answers stay the pass's, near,
// far, turned away and with only the bent bone's side in view.
TEST(RenderSystem, VisibilityOnDemandOfASkinnedLodBodyAnswersAsTheCullingPassFlagsIt) {
  SkinnedLodBody eager(false), lazy(true);
  ASSERT_TRUE(lazy.level[0]->gpuSkinned());
  struct Pose {
    Vec3 pos;
    float yaw;
  };
  int seen = 0;
  for (const Pose p : {Pose{{0, 0, 8}, 0.0f}, Pose{{0, 0, 0}, 0.0f}, Pose{{0, 0, -25}, 0.0f}, Pose{{0, 0, 0}, 180.0f},
                       Pose{{-4, 0, 10}, 90.0f}, Pose{{1, 1, 8}, 90.0f}}) {
    SCOPED_TRACE(::testing::Message() << p.pos.x << "," << p.pos.z << " yaw " << p.yaw);
    const std::vector<bool> want = eager.seenFrom(p.pos, p.yaw);
    EXPECT_EQ(lazy.seenFrom(p.pos, p.yaw), want);
    for (bool b : want) seen += b;
  }
  EXPECT_GE(seen, 3) << "the poses should see the body at several levels";
}

TEST(RenderSystem, VisibilityOnDemandForgetsAnLodGroupDestroyedSinceTheFrame) {
  RenderFixture f;
  f.render->setVisibilityOnDemand(true);
  f.rt.quality().setQualityLevel(3);
  f.camera();
  // Too small on screen for the group's only level: the group culls it.
  MeshRenderer* far = f.box({0, 0, 20.0f});
  GameObject* holder = f.rt.createObject("lods");
  auto* group = holder->addComponent<LODGroup>();
  ASSERT_TRUE(group->setLODs({{0.3f, {far}}}));
  f.frame();
  EXPECT_EQ(group->currentLOD(), -1);
  EXPECT_FALSE(far->isVisible());
  // The kept view still names the group; asking must neither read it nor let it cull.
  f.rt.destroyImmediate(holder);
  EXPECT_TRUE(far->isVisible());
}
