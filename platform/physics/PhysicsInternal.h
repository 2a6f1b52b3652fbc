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

/// Broadphase groups: which kinds of body may touch at all.
enum PhysicsGroup : int {
  kGroupDynamic = 1 << 0,
  kGroupStatic = 1 << 1,
  kGroupKinematic = 1 << 2,
  kGroupController = 1 << 3,
  kGroupShell = 1 << 4,
};

/// What a collider's Bullet object stands for.
enum class Role {
  Static,      ///< no rigid body anywhere above it: fixed, moved only when its transform moves
  Follower,    ///< under a rigid body but not its shape: follows the transform kinematically
  Primary,     ///< the shape of its object's rigid body
  Controller,  ///< a character controller's capsule
  Shell,       ///< a rigid body without a solid collider: simulated, touches nothing
};

/// One Bullet object of the world and the component it stands for.
struct PhysicsEntry {
  /// The system whose world holds it.
  PhysicsSystem* system = nullptr;
  Collider* collider = nullptr;    ///< null for a shell
  Rigidbody* rigidbody = nullptr;  ///< the owner of a primary or shell body
  /// The object it belongs to.
  GameObject* object = nullptr;
  const void* owner = nullptr;     ///< colliders with the same owner never touch each other
  /// Its collider's component id (contacts are keyed by it).
  uint64_t colliderId = 0;
  /// What it stands for.
  Role role = Role::Static;

  /// The shape it was built from, to notice when it must be rebuilt.
  ShapeDesc desc;
  /// The object's scale the shape was built with.
  Vec3 scale{1.0f};
  /// Reports overlaps instead of colliding.
  bool trigger = false;
  /// Its Bullet shape.
  std::unique_ptr<btCollisionShape> shape;
  /// A mesh shape's triangles as Bullet reads them.
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  /// A mesh shape's vertices, kept for meshData.
  std::vector<float> meshVertices;
  /// A mesh shape's indices, kept for meshData.
  std::vector<int> meshIndices;
  /// The Bullet body (or collision object) in the world.
  std::unique_ptr<btRigidBody> body;
  /// Its broadphase group (PhysicsGroup bits).
  int group = 0;
  /// The groups it may touch.
  int mask = 0;

  /// Pose last taken from or written to the transform, to notice moves made by game code.
  Vec3 lastPosition{0.0f};
  /// Rotation last taken from or written to the transform.
  Quat lastRotation = kIdentityRotation;
  /// The transform's world version when that pose was taken: unchanged, the pose is too.
  uint32_t poseVersion = 0;
  /// Controllers: the capsule grown by the skin, to find what the real one is touching.
  std::unique_ptr<btCollisionShape> probeShape;
  /// The grown capsule's collision object.
  std::unique_ptr<btCollisionObject> probe;
  /// How much the probe capsule is grown; negative before it is built.
  float probeGrowth = -1.0f;
  /// Velocity before the step, so a collision reports how fast the bodies met.
  Vec3 preStepVelocity{0.0f};
  /// Moved by the simulation (a primary or shell body that is not kinematic).
  bool dynamic() const;
};

/// Spheres against boxes (balls, heads and food against houses, crates and trigger volumes)
/// are common enough to deserve Bullet's direct test instead of the general convex one.
struct CollisionConfig : btDefaultCollisionConfiguration {
  /// Sphere-box pairs in either order use Bullet's direct test.
  CollisionConfig() { boxSphere.m_swapped = true; }
  btCollisionAlgorithmCreateFunc* getCollisionAlgorithmCreateFunc(int a, int b) override {
    if (a == SPHERE_SHAPE_PROXYTYPE && b == BOX_SHAPE_PROXYTYPE) return &sphereBox;
    if (a == BOX_SHAPE_PROXYTYPE && b == SPHERE_SHAPE_PROXYTYPE) return &boxSphere;
    return btDefaultCollisionConfiguration::getCollisionAlgorithmCreateFunc(a, b);
  }
  /// Sphere against box.
  btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
  /// Box against sphere (the same test, swapped).
  btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
};

/// The Bullet world and the parts it is built from.
struct PhysicsWorld {
  /// Which collision algorithm each pair of shapes uses.
  CollisionConfig config;
  /// Finds the contacts of overlapping pairs.
  btCollisionDispatcher dispatcher{&config};
  /// Finds the pairs whose bounds overlap.
  btDbvtBroadphase broadphase;
  /// Resolves the contacts and constraints.
  btSequentialImpulseConstraintSolver solver;
  /// The world stepped once per fixed step.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

/// Our vector as Bullet's.
inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
/// Bullet's vector as ours.
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
/// Our rotation as Bullet's.
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
/// Bullet's rotation as ours.
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// The entry a Bullet object stands for; null for none.
inline PhysicsEntry* entryOf(const btCollisionObject* o) {
  return o ? static_cast<PhysicsEntry*>(o->getUserPointer()) : nullptr;
}

/// World pose of a collider's body from its object's transform.
void colliderPose(const Collider& c, const ShapeDesc& d, Vec3& position, Quat& rotation);

}  // namespace stomp
