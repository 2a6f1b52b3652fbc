/*
 * Moves an upright capsule by casting its shape through the physics world instead of letting
 * forces push it. Each move syncs the physics entry, pushes the capsule out of overlaps, sweeps
 * up, across and down in that order, then writes the result to the transform and the body. Whether
 * a move found ground decides if the next one may climb steps and whether simpleMove restarts its
 * fall speed.
 */
#include "platform/physics/CharacterController.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsSystem.h"

namespace stomp {

namespace {

const Vec3 kUp(0.0f, 1.0f, 0.0f);

// Shared by both callbacks, so sweeps and overlap tests agree on what is solid. Triggers and
// entries with the same owner are passed through.
bool blocks(const PhysicsEntry* e, const PhysicsEntry* self) {
  // Dynamic bodies are shoved by the capsule in the solver instead of stopping it.
  return e && e->collider && e->body && e != self && e->owner != self->owner && !e->trigger && !e->dynamic();
}

// Keeps the nearest hit that faces the motion. A rejected hit returns the fraction unchanged, so
// surfaces farther along can still be found.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsEntry* self = nullptr;
  btVector3 dir;
  btVector3 normal{0, 0, 0};
  const btCollisionObject* object = nullptr;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocks(entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 n =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface we slide along or move away from does not stop us.
    if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    object = r.m_hitCollisionObject;
    return r.m_hitFraction;
  }
};

struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const PhysicsEntry* self = nullptr;
  const btCollisionObject* body = nullptr;
  // Contact distance is negative when shapes overlap, so starting at zero ignores contacts that
  // merely come near.
  float deepest = 0.0f;
  Vec3 push{0.0f};
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return blocks(entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), self);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float d = cp.getDistance();
    if (d < deepest) {
      deepest = d;
      // The normal points from the second object towards the first.
      const Vec3 n = fromBt(cp.m_normalWorldOnB);
      push = w0->getCollisionObject() == body ? n : -n;
    }
    return 0;
  }
};

struct Sweep {
  bool hit = false;
  float travel = 0.0f;
  Vec3 normal{0.0f};
  GameObject* object = nullptr;
};

}  // namespace

ShapeDesc CharacterController::shapeDesc(const Vec3& scale) const {
  ShapeDesc d;
  d.type = ShapeDesc::Type::Capsule;
  d.axis = 1;
  d.upright = true;
  d.center = center * scale;
  const Vec3 s = glm::abs(scale);
  d.radius = std::abs(radius) * std::max(s.x, s.z);
  // Never shorter than its two caps: radius 0.5 and height 2 at scale (2, 1, 1) give radius 1 and
  // height 2, a sphere.
  d.height = std::max(std::abs(height) * s.y, 2.0f * d.radius);
  return d;
}

// The early returns leave the flags, velocity and ground state of the previous move untouched.
uint32_t CharacterController::move(const Vec3& displacement) {
  if (!entry_ || !entry_->body) {
    Log::error("CharacterController on " + gameObject().name() +
               ": move needs an enabled controller on an active object in a runtime with a PhysicsSystem");
    return CollidedNone;
  }
  if (!std::isfinite(displacement.x) || !std::isfinite(displacement.y) || !std::isfinite(displacement.z)) {
    Log::error("CharacterController on " + gameObject().name() + ": displacement is not finite");
    return CollidedNone;
  }
  PhysicsEntry& e = *entry_;
  e.system->syncEntry(e);  // picks up teleports and size changes
  if (!e.body) return CollidedNone;
  btDiscreteDynamicsWorld& world = e.system->world_->world;
  auto* capsule = static_cast<btConvexShape*>(e.shape.get());
  btRigidBody& body = *e.body;
  const float skin = std::max(skinWidth, 1e-4f);
  const Time& time = runtime().time();
  const float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;

  // The capsule's centre, not the object's origin; it is converted back when the transform is
  // written.
  Vec3 pos;
  Quat ignored;
  colliderPose(*this, e.desc, pos, ignored);
  const Vec3 start = pos;

  // Casts the capsule; travel stops one skin short of whatever it meets.
  const auto sweep = [&](const Vec3& from, const Vec3& delta) {
    Sweep s;
    const float len = glm::length(delta);
    if (len < 1e-7f) return s;
    const Vec3 dir = delta / len;
    // The cast reaches one skin further so the gap can be kept. With length 1, skin 0.08 and a hit
    // at fraction 0.5, travel is 0.54 - 0.08 = 0.46. The clamp stops a surface already within the
    // skin from pulling the capsule backwards.
    const float cast = len + skin;
    SweepCallback cb;
    cb.self = &e;
    cb.dir = toBt(dir);
    world.convexSweepTest(capsule, btTransform(btQuaternion::getIdentity(), toBt(from)),
                          btTransform(btQuaternion::getIdentity(), toBt(from + dir * cast)), cb, 0.0f);
    s.travel = len;
    if (cb.object) {
      s.hit = true;
      s.travel = std::clamp(cb.m_closestHitFraction * cast - skin, 0.0f, len);
      const Vec3 n = fromBt(cb.normal);
      s.normal = glm::length(n) > 1e-6f ? glm::normalize(n) : -dir;
      if (const PhysicsEntry* hit = entryOf(cb.object)) s.object = hit->object;
    }
    return s;
  };

  // Out of anything that moved into us since the last move.
  for (int i = 0; i < 4; ++i) {
    // The contact test reads the pose from the body, so it must be moved before each pass. A pass
    // resolves only the deepest overlap, plus a millimetre-scale margin, and may uncover another.
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
    PenetrationCallback cb;
    cb.self = &e;
    cb.body = &body;
    world.contactTest(&body, cb);
    if (cb.deepest >= -1e-4f) break;
    pos += cb.push * (-cb.deepest + 1e-3f);
  }

  uint32_t flags = CollidedNone;
  Vec3 wall(0.0f);
  GameObject* wallObject = nullptr;
  // Shorter moves skip all sweeps, so they report no contacts and leave the controller ungrounded.
  if (glm::length(displacement) >= minMoveDistance) {
    const float cosLimit = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
    const Vec3 horizontal(displacement.x, 0.0f, displacement.z);
    const float vertical = displacement.y;
    const bool moving = glm::length(horizontal) > 1e-6f;

    // Up: the step height (when walking on ground) plus any upward part of the move.
    const float stepUp = grounded_ && moving ? std::max(0.0f, stepOffset) : 0.0f;
    float climbed = 0.0f;
    const float upDist = stepUp + std::max(vertical, 0.0f);
    if (upDist > 0.0f) {
      const Sweep s = sweep(pos, kUp * upDist);
      pos += kUp * s.travel;
      // Only the step part is undone later: a step of 0.3 with a rise of 0.2 travels 0.5 if free,
      // and 0.3 of that comes back down.
      climbed = std::min(s.travel, stepUp);
      if (s.hit && vertical > 0.0f) flags |= CollidedAbove;
    }

    // Across: slide along what we meet; surfaces too steep to walk act as upright walls.
    if (moving) {
      Vec3 target = pos + horizontal;
      const Vec3 wanted = glm::normalize(horizontal);
      for (int i = 0; i < 4; ++i) {
        const Vec3 delta = target - pos;
        if (glm::length(delta) < 1e-6f) break;
        const Sweep s = sweep(pos, delta);
        pos += glm::normalize(delta) * s.travel;
        if (!s.hit) break;
        Vec3 n = s.normal;
        if (n.y < cosLimit) {
          flags |= n.y < -0.5f ? CollidedAbove : CollidedSides;
          // Flattened so that sliding along a steep face cannot lift the capsule; a walkable slope
          // keeps its tilt and carries the move uphill.
          n.y = 0.0f;
          if (glm::length(n) < 1e-6f) break;
          n = glm::normalize(n);
          wall = n;
          wallObject = s.object;
        }
        Vec3 rest = target - pos;
        // Removes the part heading into the surface: rest (1, 0, 1) against normal (-1, 0, 0)
        // becomes (0, 0, 1).
        rest -= n * glm::dot(rest, n);
        if (glm::dot(rest, wanted) <= 0.0f) break;  // sliding would turn us back: a corner
        target = pos + rest;
      }
    }

    // Down: undo the step and apply any downward part; this is also how we find the ground.
    const float downDist = climbed + std::max(-vertical, 0.0f);
    // A level move that climbed nothing has no down sweep and so finds no ground.
    if (downDist > 0.0f) {
      Sweep s = sweep(pos, -kUp * downDist);
      pos -= kUp * s.travel;
      if (s.hit) {
        if (s.normal.y > 1e-3f) flags |= CollidedBelow;
        if (s.normal.y < cosLimit && s.normal.y > 1e-3f) {
          // Too steep to stand on: slide down it with what is left of the fall.
          Vec3 rest = -kUp * (downDist - s.travel);
          // With normal (0.866, 0.5, 0) and 1 unit of fall left, this gives (0.433, -0.75, 0),
          // along the slope.
          rest -= s.normal * glm::dot(rest, s.normal);
          const Sweep slide = sweep(pos, rest);
          if (glm::length(rest) > 1e-6f) pos += glm::normalize(rest) * slide.travel;
        }
      }
    }
  }

  Transform& t = transform();
  t.setPosition(pos - t.rotation() * e.desc.center);
  colliderPose(*this, e.desc, e.lastPosition, e.lastRotation);
  // Body and broadphase box follow at once, so queries made before the next physics step see the
  // new place.
  body.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(e.lastPosition)));
  world.updateSingleAabb(&body);

  flags_ = flags;
  wallNormal_ = wall;
  wallObject_ = wallObject;
  grounded_ = (flags & CollidedBelow) != 0;
  // Measured from before the overlap push, so it includes that push.
  velocity_ = dt > 0.0f ? (e.lastPosition - start) / dt : Vec3(0.0f);
  return flags;
}

// Takes a velocity in units per second and ignores its y. Even on the ground one step of gravity
// is added, which gives the down sweep something to find the floor with: at -9.81 and 0.02 s,
// about 0.004 units.
bool CharacterController::simpleMove(const Vec3& v) {
  const Time& time = runtime().time();
  const float dt = time.inFixedStep ? time.fixedDeltaTime : time.deltaTime;
  PhysicsSystem* ps = entry_ ? entry_->system : nullptr;
  const float g = ps ? ps->gravity().y : -9.81f;
  if (grounded_) fallSpeed_ = 0.0f;
  fallSpeed_ += g * dt;
  move(Vec3(v.x, fallSpeed_, v.z) * dt);
  return grounded_;
}

}  // namespace stomp
