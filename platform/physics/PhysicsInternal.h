#pragma once
// Bullet-side state shared by the physics sources; nothing outside platform/physics includes it.
#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#pragma GCC diagnostic pop

#include "platform/physics/Collider.h"

namespace stomp {

class PhysicsSystem;
class Rigidbody;

// Broadphase groups: which kinds of body may touch at all.
enum PhysicsGroup : int {
  kGroupDynamic = 1 << 0,
  kGroupStatic = 1 << 1,
  kGroupKinematic = 1 << 2,
  kGroupController = 1 << 3,
  kGroupShell = 1 << 4,
};

enum class Role {
  Static,      // no rigid body anywhere above it: fixed, moved only when its transform moves
  Follower,    // under a rigid body but not its shape: follows the transform kinematically
  Primary,     // the shape of its object's rigid body
  Controller,  // a character controller's capsule
  Shell,       // a rigid body without a solid collider: simulated, touches nothing
};

struct PhysicsEntry {
  PhysicsSystem* system = nullptr;
  Collider* collider = nullptr;    // null for a shell
  Rigidbody* rigidbody = nullptr;  // the owner of a primary or shell body
  GameObject* object = nullptr;
  const void* owner = nullptr;     // colliders with the same owner never touch each other
  uint64_t colliderId = 0;
  Role role = Role::Static;

  ShapeDesc desc;
  Vec3 scale{1.0f};
  bool trigger = false;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<float> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btRigidBody> body;
  int group = 0;
  int mask = 0;

  // Pose last taken from or written to the transform, to notice moves made by game code.
  Vec3 lastPosition{0.0f};
  Quat lastRotation = kIdentityRotation;
  // The transform's world version when that pose was taken: unchanged, the pose is too.
  uint32_t poseVersion = 0;
  // Controllers: the capsule grown by the skin, to find what the real one is touching.
  std::unique_ptr<btCollisionShape> probeShape;
  std::unique_ptr<btCollisionObject> probe;
  float probeGrowth = -1.0f;
  // Velocity before the step, so a collision reports how fast the bodies met.
  Vec3 preStepVelocity{0.0f};
  bool dynamic() const;
};

// Spheres against boxes (balls, heads and food against houses, crates and trigger volumes)
// are common enough to deserve Bullet's direct test instead of the general convex one.
struct CollisionConfig : btDefaultCollisionConfiguration {
  CollisionConfig() { boxSphere.m_swapped = true; }
  btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int a, int b) override {
    if (a == SPHERE_SHAPE_PROXYTYPE && b == BOX_SHAPE_PROXYTYPE) return &sphereBox;
    if (a == BOX_SHAPE_PROXYTYPE && b == SPHERE_SHAPE_PROXYTYPE) return &boxSphere;
    return btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(a, b);
  }
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
  btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
};

struct PhysicsWorld {
  CollisionConfig config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

inline PhysicsEntry* entryOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsEntry*>(o->getUserPointer()) : nullptr;
}

// World pose of a collider's body from its object's transform.
void colliderPose(const Collider& c, const ShapeDesc& d, Vec3& position, Quat& rotation);

}  // namespace stomp
