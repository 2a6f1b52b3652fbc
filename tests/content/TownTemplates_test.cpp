#include <gtest/gtest.h>

#include "content/Content.h"
#include "content/TownParts.h"
#include "platform/render/MeshRenderer.h"

using namespace stomp;

// Templates spawned again and again during play (food, ragdolls) must not build their look
// anew for each instance: every instance draws the same meshes and materials.
TEST(Templates, RepeatedInstancesShareTheirMeshesAndMaterials) {
  for (const char* name : {"CatMeal", kRagdollFemale, kRagdollMale}) {
    SCOPED_TRACE(name);
    Runtime rt;
    registerTemplates(rt);
    GameObject* first = rt.instantiate(name, Vec3(0.0f), kIdentityRotation);
    GameObject* second = rt.instantiate(name, Vec3(5.0f, 0.0f, 0.0f), kIdentityRotation);
    ASSERT_TRUE(first && second);
    const auto a = first->getComponentsInChildren<MeshRenderer>();
    const auto b = second->getComponentsInChildren<MeshRenderer>();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      ASSERT_TRUE(a[i]->sharedMesh());
      EXPECT_EQ(a[i]->sharedMesh(), b[i]->sharedMesh());
      EXPECT_EQ(a[i]->materials(), b[i]->materials());
    }
  }
}
