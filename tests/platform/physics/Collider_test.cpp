/*
 * Checks the geometry colliders report and how they tie into objects and physics queries. Bounds
 * and closest points are compared with values worked out by hand from size, rotation and scale.
 * Other tests look up the rigidbody a collider belongs to, move a parent and query for its child,
 * and use a triangle mesh as ground for a ray and a falling ball. A refused mesh must leave the
 * earlier one in use.
 */
#include "platform/physics/Collider.h"

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "tests/platform/physics/PhysicsFixture.h"

using namespace stomp;
using namespace stomp::testing;

namespace {

class ColliderTest : public PhysicsTest {};

void expectVec(const Vec3& got, const Vec3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

TEST_F(ColliderTest, BoundsCoverTheShapeInWorldSpace) {
  GameObject* box = make("box", Vec3(1, 2, 3));
  box->transform().setEulerAngles(Vec3(0, 45, 0));
  box->addComponent<BoxCollider>(Vec3(2, 4, 2));
  GameObject* sphere = make("sphere", Vec3(0, 0, 0));
  sphere->transform().setLocalScale(Vec3(1, 3, 2));
  sphere->addComponent<SphereCollider>(0.5f, Vec3(0, 1, 0));
  GameObject* capsule = make("capsule", Vec3(0, 0, 0));
  capsule->addComponent<CapsuleCollider>(0.5f, 4.0f, 0);
  GameObject* dino = make("dino", Vec3(0, 0, 0));
  dino->transform().setEulerAngles(Vec3(0, 0, 90));  // a controller stays upright
  dino->addComponent<CharacterController>(0.5f, 3.0f, Vec3(0, 1.5f, 0));

  // Turned by 45 degrees, the 2 by 2 footprint reaches half its diagonal, the square root of 2,
  // along x and z. The height is unaffected: 2 ± 2 gives 0 to 4.
  const float r2 = std::sqrt(2.0f);
  struct Case {
    const char* name;
    Aabb want;
  };
  // The sphere's centre offset scales per axis, so y = 1 becomes 3, while its radius takes the
  // largest scale: 0.5 times 3 is 1.5, giving 1.5 to 4.5 in y. The capsule's direction 0 lays its
  // height of 4 along x.
  const Case cases[] = {
      {"box", {{1 - r2, 0, 3 - r2}, {1 + r2, 4, 3 + r2}}},
      {"sphere", {{-1.5f, 1.5f, -1.5f}, {1.5f, 4.5f, 1.5f}}},  // radius times the largest scale
      {"capsule", {{-2, -0.5f, -0.5f}, {2, 0.5f, 0.5f}}},
  };
  for (const Case& c : cases) {
    const Aabb b = rt.find(c.name)->getComponent<Collider>()->bounds();
    expectVec(b.min, c.want.min, c.name);
    expectVec(b.max, c.want.max, c.name);
  }
  // The controller's centre turns with the object, its capsule does not.
  const Aabb b = dino->getComponent<Collider>()->bounds();
  // A quarter turn about z carries the centre from (0, 1.5, 0) to (-1.5, 0, 0), while the size
  // stays 3 tall and 1 wide.
  expectVec(b.center(), Vec3(-1.5f, 0, 0), "dino");
  expectVec(b.size(), Vec3(1, 3, 1), "dino");
}

TEST_F(ColliderTest, ClosestPointLiesOnTheBoundsOrIsThePointItself) {
  auto* c = staticBox("house", Vec3(0, 1, 0), Vec3(2, 2, 2))->getComponent<Collider>();
  expectVec(c->closestPoint(Vec3(5, 1, 0)), Vec3(1, 1, 0), "outside");
  // Each axis is clamped by itself: -3 to -1, 5 to 2 and -3 to -1.
  expectVec(c->closestPoint(Vec3(-3, 5, -3)), Vec3(-1, 2, -1), "corner");
  expectVec(c->closestPoint(Vec3(0.2f, 0.5f, 0)), Vec3(0.2f, 0.5f, 0), "inside");
  // As the blast uses it: distance over radius gives the falloff.
  const Vec3 p(0, 1, -3);
  // The nearest point is (0, 1, -1), 2 units away, and 2 over a radius of 4 is 0.5.
  EXPECT_NEAR(glm::distance(p, c->closestPoint(p)) / 4.0f, 0.5f, 1e-5f);
}

TEST_F(ColliderTest, AttachedRigidbodyIsTheNearestOneUpTheHierarchy) {
  GameObject* car = make("car", Vec3(0.0f));
  auto* rb = car->addComponent<Rigidbody>();
  rb->setKinematic(true);
  GameObject* wheel = rt.createObject("wheel", car);
  // Two levels below the body, so the search has to carry on past the wheel, which has no
  // rigidbody.
  GameObject* bolt = rt.createObject("bolt", wheel);
  auto* own = car->addComponent<BoxCollider>();
  auto* deep = bolt->addComponent<SphereCollider>(0.1f);
  auto* loose = staticBox("loose", Vec3(5, 0, 0), Vec3(1.0f))->getComponent<Collider>();
  EXPECT_EQ(own->attachedRigidbody(), rb);
  EXPECT_EQ(deep->attachedRigidbody(), rb);
  EXPECT_EQ(loose->attachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, ChildCollidersFollowTheirMovingParent) {
  GameObject* car = make("car", Vec3(0.0f));
  car->addComponent<Rigidbody>()->setKinematic(true);
  GameObject* zone = rt.createObject("zone", car);
  zone->transform().setLocalPosition(Vec3(0, 0, 2));
  zone->addComponent<BoxCollider>(Vec3(1.0f))->isTrigger = true;
  // Only the parent is moved. The child's offset of 2 puts the zone at (10, 0, 2), where the query
  // looks after one step.
  car->transform().setPosition(Vec3(10, 0, 0));
  steps(1);
  const auto hits = physics->overlapSphere(Vec3(10, 0, 2), 0.1f);
  // The full list is compared, so the trigger must be found by the overlap query and nothing else
  // may be.
  EXPECT_EQ(hits, std::vector<Collider*>{zone->getComponent<Collider>()});
}

TEST_F(ColliderTest, MeshColliderIsSolidGroundForRaysAndBodies) {
  // Two triangles making a 20 x 20 square at y = 1, wound both ways round.
  GameObject* ground = make("ground", Vec3(0.0f));
  ground->setLayer(8);
  auto* mesh = ground->addComponent<MeshCollider>(
      std::vector<Vec3>{{-10, 1, -10}, {10, 1, -10}, {10, 1, 10}, {-10, 1, 10}}, std::vector<uint32_t>{0, 2, 1, 0, 3, 2});
  EXPECT_EQ(mesh->triangleCount(), 2);
  RaycastHit hit;
  // The mask 256 is bit 8, matching the layer set on the ground, so the ray is limited to that
  // layer.
  ASSERT_TRUE(physics->raycast(Vec3(3, 5, 3), Vec3(0, -1, 0), std::numeric_limits<float>::infinity(), 256u, &hit));
  EXPECT_EQ(hit.collider, mesh);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
  // The absolute value accepts a normal pointing to either side of the surface.
  EXPECT_NEAR(std::abs(hit.normal.y), 1.0f, 1e-4f);
  expectVec(mesh->bounds().min, Vec3(-10, 1, -10), "mesh bounds");

  GameObject* b = ball("ball", Vec3(0, 4, 0));
  steps(150);
  // The ball comes to rest with its centre one radius, 0.5, above the mesh at y = 1.
  EXPECT_NEAR(b->transform().position().y, 1.5f, 0.05f);
}

TEST_F(ColliderTest, MalformedMeshIsRejectedAndThePreviousOneKept) {
  GameObject* ground = make("ground", Vec3(0.0f));
  auto* mesh = ground->addComponent<MeshCollider>(std::vector<Vec3>{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}},
                                                  std::vector<uint32_t>{0, 2, 1});
  LogCapture logs;
  // Indices 1 and 2 point past the single vertex given here; the next call fails because two
  // indices do not make a triangle. Each refusal logs one line.
  EXPECT_FALSE(mesh->setMesh({{0, 0, 0}}, {0, 1, 2}));
  EXPECT_FALSE(mesh->setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1}));
  EXPECT_EQ(logs.count("MeshCollider"), 2);
  EXPECT_EQ(mesh->triangleCount(), 1);
  // The triangle count alone would not show that physics still holds the old shape, so a ray is
  // sent down onto it.
  EXPECT_TRUE(physics->raycast(Vec3(0, 1, 0), Vec3(0, -1, 0)));
}
