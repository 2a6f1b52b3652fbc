// The renderer's line of sight: which marked renderers it thins out.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

using namespace stomp;

TEST(SightLine, MeetsOnlyWhatStandsNearTheLineBetweenItsEnds) {
  Runtime rt;
  auto* rs = rt.addSystem<RenderSystem>();
  auto box = [&](const Vec3& at) {
    GameObject* o = rt.createObject("box");
    o->transform().setPosition(at);
    return o->addComponent<MeshRenderer>(Mesh::box(Vec3(2.0f)), Material::make("m", Vec4(1)));
  };
  MeshRenderer* between = box(Vec3(0, 5, -5));   // on the line
  MeshRenderer* beside = box(Vec3(10, 5, -5));   // well off it
  MeshRenderer* beyond = box(Vec3(0, 0, 8));     // past its far end
  MeshRenderer* near = box(Vec3(2.5f, 5, -5));   // within the radius of it
  EXPECT_FALSE(rs->inSightLine(*between)) << "no line set";
  rs->setSightLine(Vec3(0, 10, -10), Vec3(0, 1, 0), 2.0f);
  EXPECT_TRUE(rs->inSightLine(*between));
  EXPECT_TRUE(rs->inSightLine(*near));
  EXPECT_FALSE(rs->inSightLine(*beside));
  EXPECT_FALSE(rs->inSightLine(*beyond));
  rs->setSightLine(Vec3(0, 10, -10), Vec3(0, 1, 0), 0.0f);
  EXPECT_FALSE(rs->inSightLine(*between)) << "switched off";
}
