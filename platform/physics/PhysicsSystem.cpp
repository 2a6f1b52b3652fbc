/*
 * Keeps one Bullet world in step with the scene's colliders and rigid bodies and turns its
 * contacts into component callbacks. refresh() decides which components get an entry and in what
 * role, buildBody() makes the Bullet body for an entry, and removeEntry() takes both away. A step
 * has a fixed order: push transforms into the world, note velocities, step, write simulated poses
 * back, gather touches, then dispatch events by comparing this step's pairs with the last step's.
 * Overlap and ray queries read the same world, pushing transforms first unless this frame and step
 * already did.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/Rigidbody.h"

namespace stomp {

// [SECTION] shared helpers

namespace {

// Contact points closer than this count as touching; resting contacts hover around zero.
constexpr float kTouchSlop = 0.01f;

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bullet objects pair up only when each side's group is in the other's mask, so an entry here
// needs its counterpart there. Static bodies do not list each other, and shells fall to the
// default and meet nothing.
int maskFor(int group) {
  switch (group) {
    case kGroupStatic: return kGroupDynamic | kGroupKinematic;
    case kGroupKinematic: return kGroupDynamic | kGroupStatic | kGroupKinematic;
    case kGroupDynamic: return kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupController;
    // Controllers find their own contacts; they only meet dynamic bodies in the solver.
    case kGroupController: return kGroupDynamic;
    default: return 0;
  }
}

// Shells have no collider and so never match; neither does an entry whose shape could not be
// built.
bool matchesQuery(const PhysicsEntry* e, uint32_t layerMask, TriggerQuery triggers) {
  return e && e->collider && e->body && (layerBit(e->object->layer()) & layerMask) != 0 &&
         (triggers == TriggerQuery::Collide || !e->trigger);
}

}  // namespace

// Asks the rigid body each time, so the answer changes with isKinematic() even before
// configureRigidbody() has run.
bool PhysicsEntry::dynamic() const {
  return (role == Role::Primary || role == Role::Shell) && rigidbody && !rigidbody->isKinematic();
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

// Colliders that share an owner (one object, or one rigid body and its children) never pair.
struct OwnerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // An installed filter replaces Bullet's own group test, so that test is repeated here, in both
    // directions. A static body (group 2, mask 5) and a controller (group 8, mask 1) fail it: 8 &
    // 5 is 0.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const PhysicsEntry* a = entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const PhysicsEntry* b = entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return !(a && b && a->owner == b->owner);
  }
};

namespace {
// Holds no state, so several worlds can share it. Bullet keeps just the pointer, so it must
// outlive them.
OwnerFilter gOwnerFilter;
}

// [SECTION] lifetime

PhysicsSystem::PhysicsSystem() : world_(std::make_unique<PhysicsWorld>()) {
  world_->world.setGravity(toBt(gravity_));
  // Static bodies only get new bounds when they move; refreshing all of them each step is waste.
  world_->world.setForceUpdateAllAabbs(false);
  world_->world.getPairCache()->setOverlapFilterCallback(&gOwnerFilter);
}

// Components can outlive the system, so their back pointers are cleared before the entries they
// point at are freed.
PhysicsSystem::~PhysicsSystem() {
  for (auto& e : entries_) {
    if (e->body) world_->world.removeRigidBody(e->body.get());
    if (e->collider) e->collider->entry_ = nullptr;
    if (e->rigidbody && e->rigidbody->entry_ == e.get()) e->rigidbody->entry_ = nullptr;
  }
  entries_.clear();
}

PhysicsSystem* PhysicsSystem::of(Runtime& rt) {
  auto* s = rt.system<PhysicsSystem>();
  // Attaching here brings earlier colliders into the world even when the first caller comes before
  // the first step. Null means the runtime has no physics system.
  if (s) s->attach(rt);
  return s;
}

void PhysicsSystem::attach(Runtime& rt) {
  rt_ = &rt;
  if (scanned_) return;
  // Set before the scan, so that a nested call returns at once instead of scanning again.
  scanned_ = true;
  // Colliders made before the system was added join now.
  for (Collider* c : rt.findComponents<Collider>())
    if (c->wantsWorld_) refresh(c->gameObject());
  // A rigid body without a collider is missed by the loop above. An object refreshed by both loops
  // is no problem, since refresh() changes only what differs.
  for (Rigidbody* r : rt.findComponents<Rigidbody>())
    if (r->wantsWorld_) refresh(r->gameObject());
}

void PhysicsSystem::setGravity(const Vec3& g) {
  if (!finite(g)) {
    Log::error("PhysicsSystem: gravity is not finite");
    return;
  }
  gravity_ = g;
  world_->world.setGravity(toBt(g));
  // Bullet passes new gravity only to bodies that are awake, so sleeping ones get it here. Bodies
  // that do not use gravity keep the zero given by configureRigidbody().
  for (auto& e : entries_)
    if (e->dynamic() && e->rigidbody->useGravity()) e->body->setGravity(toBt(g));
}

int PhysicsSystem::bodyCount() const {
  int n = 0;
  // An entry can lack a body, as with a mesh of fewer than three indices; shells do count.
  for (auto& e : entries_) n += e->body ? 1 : 0;
  return n;
}

// [SECTION] membership

void PhysicsSystem::refreshTree(GameObject& obj) {
  // Owner and role of a collider depend on the rigid bodies above it, so a change to a body has to
  // be carried down to its children.
  refresh(obj);
  for (GameObject* ch : obj.children()) refreshTree(*ch);
}

// Brings one object's entries in line with its components by comparing the two: drop what no
// longer belongs, pick the owner and the primary collider, then create or rebuild the rest.
// Entries that already fit are left alone, so it can be called again freely.
void PhysicsSystem::refresh(GameObject& obj) {
  // An object in dying_ counts as gone even if it is not flagged destroyed. When not alive, the
  // wanted list stays empty and everything the object has is removed below.
  const bool alive = !obj.destroyed() && obj.activeInHierarchy() &&
                     std::find(dying_.begin(), dying_.end(), &obj) == dying_.end();
  const auto liveBody = [](Rigidbody* r) { return r->wantsWorld_ && r->isActiveAndEnabled(); };

  Rigidbody* rb = nullptr;
  Rigidbody* attached = nullptr;
  std::vector<Collider*> want;
  if (alive) {
    for (Rigidbody* r : obj.getComponents<Rigidbody>())
      if (liveBody(r)) {
        // The first live rigid body wins; further ones on the same object get neither a shape nor
        // a shell.
        rb = r;
        break;
      }
    // The object's own body comes before any parent's: once attached is set, the climb does not
    // start.
    attached = rb;
    for (GameObject* p = obj.parent(); p && !attached; p = p->parent())
      for (Rigidbody* r : p->getComponents<Rigidbody>())
        if (liveBody(r)) {
          attached = r;
          break;
        }
    for (Collider* c : obj.getComponents<Collider>())
      if (c->wantsWorld_ && c->isActiveAndEnabled()) want.push_back(c);
  }

  for (Collider* c : obj.getComponents<Collider>())
    if (c->entry_ && std::find(want.begin(), want.end(), c) == want.end()) removeEntry(c->entry_, true);

  // The first solid collider that is neither a controller nor a mesh becomes the body's shape.
  // With a rigid body, a mesh, a trigger box and two spheres on one object, the first sphere is
  // Primary and the other three are Followers.
  Collider* primary = nullptr;
  if (rb)
    for (Collider* c : want)
      if (!c->isTrigger && !dynamic_cast<CharacterController*>(c) && !dynamic_cast<MeshCollider*>(c)) {
        primary = c;
        break;
      }
  // Used only as an address to compare. Colliders under one rigid body all get that body's
  // address, so OwnerFilter keeps them from pairing; without a body each object stands for itself.
  const void* owner = attached ? static_cast<const void*>(attached) : static_cast<const void*>(&obj);
  // Shells go first, so a body that gains a shape hands its motion on to it.
  for (Rigidbody* r : obj.getComponents<Rigidbody>()) {
    auto it = shells_.find(r->id());
    // The removal saves the shell's velocities in the Rigidbody through destroyBody(), and
    // buildBody() reads them from there for the new shape.
    if (it != shells_.end() && !(r == rb && !primary)) removeEntry(it->second, false);
  }

  for (Collider* c : want) {
    // The order of the tests matters: a controller stays a controller even under a rigid body, and
    // Follower is what remains for colliders below a body that are not its shape.
    const Role role = dynamic_cast<CharacterController*>(c) ? Role::Controller
                      : c == primary                        ? Role::Primary
                      : attached                            ? Role::Follower
                                                            : Role::Static;
    Rigidbody* bodyOwner = role == Role::Primary ? rb : nullptr;
    // Tested only while there is no entry yet, so the warning is not repeated on later refreshes.
    if (rb && dynamic_cast<MeshCollider*>(c) && !rb->isKinematic() && !c->entry_)
      Log::warning("MeshCollider on " + obj.name() + " cannot be a moving body's shape; it follows the transform");
    if (!c->entry_) {
      createEntry(c, bodyOwner, static_cast<int>(role));
      // Must be set before buildBody(), because adding the body to the world can run OwnerFilter
      // at once, and that reads the owner.
      c->entry_->owner = owner;
      buildBody(*c->entry_);
      continue;
    }
    PhysicsEntry& e = *c->entry_;
    if (e.role != role || e.rigidbody != bodyOwner || e.owner != owner) {
      // Comes before the fields change: destroyBody() uses the old role and rigid body to decide
      // whose velocities to save.
      destroyBody(e);
      if (e.rigidbody && e.rigidbody->entry_ == &e) e.rigidbody->entry_ = nullptr;
      e.role = role;
      e.rigidbody = bodyOwner;
      e.owner = owner;
      buildBody(e);
    }
  }

  // A rigid body without a solid collider still falls and takes forces.
  for (Rigidbody* r : obj.getComponents<Rigidbody>()) {
    // Shells are made last, after a collider that lost the primary role has saved its motion and
    // let go of the rigid body.
    const bool needsShell = r == rb && !primary;
    auto it = shells_.find(r->id());
    if (needsShell && it == shells_.end()) {
      PhysicsEntry* e = createEntry(nullptr, r, static_cast<int>(Role::Shell));
      e->owner = owner;
      buildBody(*e);
    }
  }
}

// Registers an entry but builds no body; the caller sets the owner and then calls buildBody().
// Either c or rb must be given, since a shell takes its object from rb. Entries live on the heap,
// so the returned pointer survives growth of entries_.
PhysicsEntry* PhysicsSystem::createEntry(Collider* c, Rigidbody* rb, int role) {
  auto e = std::make_unique<PhysicsEntry>();
  e->system = this;
  e->collider = c;
  e->rigidbody = rb;
  e->object = c ? &c->gameObject() : &rb->gameObject();
  e->colliderId = c ? c->id() : 0;
  e->role = static_cast<Role>(role);
  PhysicsEntry* raw = e.get();
  entries_.push_back(std::move(e));
  if (c) {
    c->entry_ = raw;
    byCollider_[c->id()] = raw;
  } else {
    shells_[rb->id()] = raw;
  }
  return raw;
}

// Forgets the pairs, detaches the component, destroys the body and frees the entry, and only then
// calls handlers. With deliverExits false the pairs vanish silently.
void PhysicsSystem::removeEntry(PhysicsEntry* e, bool deliverExits) {
  std::vector<std::pair<PairKey, Pair>> gone;
  if (e->collider) {
    const uint64_t id = e->colliderId;
    // Exits are collected, not sent, during the walk, because a handler could change pairs_. A
    // pair whose Enter was never delivered gets no Exit either.
    pairs_.eraseIf([&](const PairKey& key, const Pair& p) {
      if (key.a != id && key.b != id) return false;
      if (p.announced && deliverExits) gone.emplace_back(key, p);
      return true;
    });
    byCollider_.erase(id);
    e->collider->entry_ = nullptr;
  } else if (e->rigidbody) {
    shells_.erase(e->rigidbody->id());
  }
  destroyBody(*e);
  if (e->rigidbody && e->rigidbody->entry_ == e) e->rigidbody->entry_ = nullptr;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].get() == e) {
      // The last entry fills the gap, so entries_ keeps no order. The entry is freed here and e
      // must not be used afterwards.
      entries_[i] = std::move(entries_.back());
      entries_.pop_back();
      break;
    }
  // Exits go out once the collider has left the world, so a handler sees it gone.
  std::sort(gone.begin(), gone.end(), [](auto& x, auto& y) { return x.first < y.first; });
  // These pairs point at the components themselves, which must therefore still exist. Sorting
  // makes the order independent of the hash table's layout.
  for (auto& [key, pair] : gone) exitPair(key, pair);
}

// Takes obj and everything below it out of the world while the components still exist. Objects
// outside the subtree get their exits; those inside are on dying_, so receives() turns them down.
void PhysicsSystem::objectDestroyed(Runtime& rt, GameObject& obj) {
  // The whole subtree goes; none of it should hear about the others leaving.
  const size_t mark = dying_.size();
  std::vector<GameObject*> stack{&obj};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    dying_.push_back(o);
    for (GameObject* ch : o->children()) stack.push_back(ch);
  }
  // A copy, because an exit handler could destroy another object and re-enter this method, which
  // would grow dying_ during the loop.
  const std::vector<GameObject*> subtree(dying_.begin() + static_cast<std::ptrdiff_t>(mark), dying_.end());
  for (GameObject* o : subtree) {
    for (Collider* c : o->getComponents<Collider>())
      if (c->entry_) removeEntry(c->entry_, true);
    // Primary bodies went with their colliders above, so what is left here are shells.
    for (Rigidbody* r : o->getComponents<Rigidbody>())
      if (r->entry_) removeEntry(r->entry_, true);
  }
  // Nested calls have cut off their own part by now, so this drops exactly the objects added by
  // this call.
  dying_.resize(mark);
}

void PhysicsSystem::objectActiveChanged(Runtime& rt, GameObject& obj) {
  // Only deactivation acts here: refresh() finds the object not alive and removes its entries.
  if (!obj.activeInHierarchy()) refresh(obj);
}

// [SECTION] bodies

void PhysicsSystem::destroyBody(PhysicsEntry& e) {
  if (!e.body) return;
  // buildBody() starts from these values, so a body rebuilt for a new shape or scale keeps moving.
  // A kinematic body's stored velocities are left as they are.
  if (e.rigidbody && e.dynamic()) {
    e.rigidbody->velocity_ = fromBt(e.body->getLinearVelocity());
    e.rigidbody->angularVelocity_ = fromBt(e.body->getAngularVelocity());
  }
  // Users go before what they use: the world points at the body, the body at its shape, and a mesh
  // shape at meshData.
  world_->world.removeRigidBody(e.body.get());
  e.body.reset();
  e.probe.reset();
  e.probeShape.reset();
  // Makes gatherTouches() build a new probe. Comparing the growth alone would not notice a new
  // radius or height.
  e.probeGrowth = -1.0f;
  e.shape.reset();
  e.meshData.reset();
}

namespace {

// Sizes are kept above zero so that a flat or empty description still gives a usable shape. Null
// means a mesh without a triangle, and the entry then has no body.
std::unique_ptr<btCollisionShape> makeShape(PhysicsEntry& e) {
  const ShapeDesc& d = e.desc;
  switch (d.type) {
    case ShapeDesc::Type::Box: {
      // For half extents 1, 0.05, 1 the margin below is 0.2 * 0.05 = 0.01; a cube of half extent 1
      // would give 0.2 and is held at 0.04.
      const Vec3 half = glm::max(d.halfExtents, Vec3(1e-3f));
      auto s = std::make_unique<btBoxShape>(toBt(half));
      // The margin lives inside the box; keep it small for thin boxes.
      s->setMargin(std::min(0.04f, 0.2f * std::min(half.x, std::min(half.y, half.z))));
      return s;
    }
    case ShapeDesc::Type::Sphere:
      return std::make_unique<btSphereShape>(std::max(d.radius, 1e-3f));
    case ShapeDesc::Type::Capsule: {
      const float r = std::max(d.radius, 1e-3f);
      // Bullet measures a capsule between the centres of its caps. Height 2 and radius 0.5 give 1;
      // a height below twice the radius gives 0, which is a sphere.
      const float cyl = std::max(0.0f, d.height - 2.0f * r);
      if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ShapeDesc::Type::Mesh: {
      if (!d.vertices || !d.indices || d.indices->size() < 3) return nullptr;
      // Bullet's vertex array refers to this memory without copying it, so the entry owns scaled
      // floats and int indices. Neither vector may be resized while the shape exists.
      e.meshVertices.clear();
      e.meshVertices.reserve(d.vertices->size() * 3);
      for (const Vec3& v : *d.vertices) {
        const Vec3 s = v * d.meshScale;
        e.meshVertices.insert(e.meshVertices.end(), {s.x, s.y, s.z});
      }
      e.meshIndices.assign(d.indices->begin(), d.indices->end());
      e.meshData = std::make_unique<btTriangleIndexVertexArray>(
          static_cast<int>(e.meshIndices.size() / 3), e.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
          static_cast<int>(d.vertices->size()), e.meshVertices.data(), static_cast<int>(3 * sizeof(float)));
      return std::make_unique<btBvhTriangleMeshShape>(e.meshData.get(), true);
    }
  }
  return nullptr;
}

}  // namespace

// Where an entry's body belongs: its collider's pose, or the bare object's for a body without one.
static void entryPose(const PhysicsEntry& e, Vec3& p, Quat& r) {
  if (e.collider) {
    colliderPose(*e.collider, e.desc, p, r);
  } else {
    p = e.object->transform().position();
    r = e.object->transform().rotation();
  }
}

// Makes the body anew from the components' present state. If no shape comes out, the entry stays
// without a body until syncEntry() sees a changed description and tries again.
void PhysicsSystem::buildBody(PhysicsEntry& e) {
  destroyBody(e);
  const Transform& t = e.object->transform();
  e.scale = t.lossyScale();
  if (e.collider) {
    e.desc = e.collider->shapeDesc(e.scale);
    e.trigger = e.collider->isTrigger;
  } else {
    // A shell needs some shape for Bullet to simulate it. The small sphere never meets anything,
    // because its group has an empty mask.
    e.desc = ShapeDesc{};
    e.desc.type = ShapeDesc::Type::Sphere;
    e.desc.radius = 0.05f;
    e.trigger = true;
  }
  e.shape = makeShape(e);
  if (!e.shape) return;

  Vec3 p;
  Quat r;
  entryPose(e, p, r);
  // Recording the pose used here lets the next syncEntry() see no move.
  e.lastPosition = p;
  e.lastRotation = r;
  e.poseVersion = t.worldVersion();

  // Mass zero makes the body static until configureRigidbody() or the flags below say otherwise.
  // There is no motion state: syncEntry() and writeBack() carry the poses.
  btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, e.shape.get(), btVector3(0, 0, 0));
  ci.m_startWorldTransform = btTransform(toBt(r), toBt(p));
  ci.m_friction = 0.6f;
  ci.m_restitution = 0.0f;
  e.body = std::make_unique<btRigidBody>(ci);
  e.body->setUserPointer(&e);
  // Bullet still finds contacts for such a body but does not push on them, which is what trigger
  // callbacks need.
  if (e.trigger) e.body->setCollisionFlags(e.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);

  if (e.rigidbody) {
    e.rigidbody->entry_ = &e;
    configureRigidbody(e);  // adds the body to the world
    Rigidbody& rb = *e.rigidbody;
    if (e.dynamic()) {
      // Multiplying by the factors drops motion along frozen axes, which setting a velocity would
      // otherwise let through.
      e.body->setLinearVelocity(toBt(rb.velocity_) * e.body->getLinearFactor());
      e.body->setAngularVelocity(toBt(rb.angularVelocity_) * e.body->getAngularFactor());
      if (rb.pendingForce_ != Vec3(0.0f)) e.body->applyCentralForce(toBt(rb.pendingForce_));
      if (rb.pendingTorque_ != Vec3(0.0f)) e.body->applyTorque(toBt(rb.pendingTorque_));
    }
    // Cleared for a kinematic body too, so that old forces do not hit it when it later becomes
    // dynamic.
    rb.pendingForce_ = rb.pendingTorque_ = Vec3(0.0f);
    return;
  }

  if (e.role == Role::Static) {
    e.group = kGroupStatic;
  } else {
    e.group = e.role == Role::Controller ? kGroupController : kGroupKinematic;
    // Kinematic instead of static, so that Bullet derives a velocity from the moves syncEntry()
    // makes and pushes dynamic bodies with it.
    e.body->setCollisionFlags((e.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet skips a pair when neither side is active. A follower that fell asleep would stop
    // meeting static and sleeping bodies.
    e.body->setActivationState(DISABLE_DEACTIVATION);
  }
  e.mask = maskFor(e.group);
  world_->world.addRigidBody(e.body.get(), e.group, e.mask);
}

// Applies the rigid body's settings to its Bullet body, and may be run again on one already in the
// world. The body leaves and rejoins because Bullet sorts by flags, group and mask when a body is
// added.
void PhysicsSystem::configureRigidbody(PhysicsEntry& e) {
  if (!e.body || !e.rigidbody) return;
  Rigidbody& rb = *e.rigidbody;
  btRigidBody& b = *e.body;
  btDiscreteDynamicsWorld& w = world_->world;
  if (b.isInWorld()) w.removeRigidBody(&b);
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  const uint32_t c = rb.constraints();
  // A factor of 0 cancels motion on that axis: freezing positions x and z gives (0, 1, 0), which
  // leaves only vertical movement.
  b.setLinearFactor(btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
  b.setAngularFactor(btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
  if (!rb.isKinematic()) {
    btVector3 inertia(0, 0, 0);
    // A shell keeps zero inertia, which Bullet treats as impossible to turn, so torques do not
    // spin it.
    if (e.role != Role::Shell) e.shape->calculateLocalInertia(rb.mass(), inertia);
    b.setMassProps(rb.mass(), inertia);
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    // Bullet reads damping as the share of speed lost per second, so it ends at 1. A drag of 0.5
    // halves the speed in a second, and a drag of 3 counts as 1.
    b.setDamping(std::min(rb.drag(), 1.0f), std::min(rb.angularDrag(), 1.0f));
    if (rb.useGravity()) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    } else {
      // The flag only stops the world from assigning gravity; what the body already carries has to
      // be zeroed as well.
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    // Forced, because a plain setActivationState() cannot leave DISABLE_DEACTIVATION, the state of
    // a body that was kinematic until now.
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
    e.group = e.role == Role::Shell ? kGroupShell : kGroupDynamic;
  } else {
    b.setMassProps(0.0f, btVector3(0, 0, 0));
    // Must follow setMassProps(), which marks a body of zero mass as static; this overwrites that
    // mark.
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    // The step derives a kinematic body's velocity from the distance to this pose, so an old one
    // would show up as a sudden push.
    b.setInterpolationWorldTransform(b.getWorldTransform());
    b.forceActivationState(DISABLE_DEACTIVATION);
    e.group = e.role == Role::Shell ? kGroupShell : kGroupKinematic;
  }
  e.mask = maskFor(e.group);
  w.addRigidBody(&b, e.group, e.mask);
}

void PhysicsSystem::syncEntry(PhysicsEntry& e) {
  const Transform& t = e.object->transform();
  // Most bodies stand still: an unchanged transform needs neither its scale nor its pose read.
  const bool moved = !t.unchangedSince(e.poseVersion);
  if (e.collider) {
    const Vec3 scale = moved ? t.lossyScale() : e.scale;
    // Collider fields are public and change without notice, so the description is compared on each
    // sync, moved or not. A rebuild takes the new pose as well, hence the return.
    if (scale != e.scale || e.collider->isTrigger != e.trigger || e.collider->shapeDesc(scale) != e.desc) {
      buildBody(e);
      return;
    }
  }
  if (!e.body || !moved) return;
  Vec3 p;
  Quat r;
  entryPose(e, p, r);
  e.poseVersion = t.worldVersion();
  // A new version does not prove a new pose. Stopping here keeps a sleeping body from being woken
  // for nothing.
  if (p == e.lastPosition && r == e.lastRotation) return;
  e.lastPosition = p;
  e.lastRotation = r;
  const btTransform tr(toBt(r), toBt(p));
  btRigidBody& b = *e.body;
  b.setWorldTransform(tr);
  if (e.dynamic()) {
    // Game code moved a simulated body: teleport it.
    b.setInterpolationWorldTransform(tr);
    // A sleeping body would otherwise hang at its new place without falling.
    b.activate(true);
  } else if (e.role == Role::Static) {
    b.setInterpolationWorldTransform(tr);
  }
  // Kinematic bodies keep their previous interpolation pose, from which the step derives
  // the velocity that pushes dynamic bodies.
  world_->world.updateSingleAabb(&b);
}

void PhysicsSystem::writeBack(PhysicsEntry& e) {
  btRigidBody& b = *e.body;
  // A sleeping body has not moved, so its transform and version stay untouched and later syncs
  // stay cheap.
  if (!b.isActive()) return;
  const btTransform& tr = b.getWorldTransform();
  const Vec3 p = fromBt(tr.getOrigin());
  const Quat r = fromBt(tr.getRotation());
  Transform& t = e.object->transform();
  // Rotation goes first, because the next line turns the centre offset by it. With centre (0, 1,
  // 0), no rotation and the body at (0, 3, 0), the object lands at (0, 2, 0).
  t.setRotation(r);
  t.setPosition(e.collider ? p - t.rotation() * e.desc.center : p);
  // Remember the pose as the transform reads back, so the next sync sees no move.
  entryPose(e, e.lastPosition, e.lastRotation);
  e.poseVersion = t.worldVersion();
}

void PhysicsSystem::syncTransforms() {
  for (size_t i = 0; i < entries_.size(); ++i) syncEntry(*entries_[i]);
  if (rt_) syncedFrame_ = rt_->time().frameCount;
  syncedStep_ = steps_;
}

// Without a runtime there is no frame to compare, so it syncs on each call. A transform moved
// after the sync is not seen by queries until the next frame, step or sync.
void PhysicsSystem::syncForQuery() {
  // Many queries a frame (a ray per creature) should not each walk every collider.
  if (rt_ && syncedFrame_ == rt_->time().frameCount && syncedStep_ == steps_) return;
  syncTransforms();
}

// [SECTION] step

void PhysicsSystem::physicsStep(Runtime& rt, float dt) {
  attach(rt);
  lastDt_ = dt;
  syncTransforms();
  // Follows the sync, which may rebuild bodies, and precedes the solver, which takes away a
  // falling body's speed as it lands.
  for (auto& e : entries_)
    if (e->body && e->dynamic()) e->preStepVelocity = fromBt(e->body->getLinearVelocity());
  // One world step per runtime fixed step; the runtime owns the accumulator.
  world_->world.stepSimulation(dt, 0, dt);
  // Done before dispatch(), so handlers read transforms that match the contacts they are told
  // about.
  for (auto& e : entries_)
    if (e->body && e->dynamic()) writeBack(*e);
  gatherTouches();
  dispatch();
  // Counted last: queries made by handlers during dispatch() still pass as synced, while the first
  // one after the step syncs again.
  ++steps_;
}

namespace {

// Everything a character controller's grown capsule overlaps, that is, everything within its
// skin of the real one.
template <class Hit>
struct ControllerContacts : btCollisionWorld::ContactResultCallback {
  PhysicsEntry* self = nullptr;
  float growth = 0.0f;
  std::vector<Hit>* out = nullptr;
  // Replaces Bullet's group test, so the probe also finds static and kinematic colliders and other
  // controllers, which the real capsule's mask leaves out.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const PhysicsEntry* e = entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return e && e->collider && e != self && e->owner != self->owner;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > 0.0f) return 0;
    PhysicsEntry* a = entryOf(w0->getCollisionObject());
    PhysicsEntry* b = entryOf(w1->getCollisionObject());
    if (!a || !b) return 0;
    // Adding the growth turns the probe's distance into the real capsule's. With a growth of 0.03,
    // a probe overlap of -0.02 means a gap of 0.01.
    out->push_back(Hit{a, b, fromBt(cp.m_normalWorldOnB),
                            fromBt((cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f),
                            cp.getDistance() + growth});
    return 0;
  }
};

}  // namespace

// Finds or starts the touch of two entries, so that several manifolds and probe hits of one pair
// end up together. Null when either has no collider. The pointer holds only until another touch is
// added, as touches_ may then move.
PhysicsSystem::Touch* PhysicsSystem::touchOf(PhysicsEntry* x, PhysicsEntry* y, bool& xIsA) {
  Collider* cx = x->collider;
  Collider* cy = y->collider;
  if (!cx || !cy || cx == cy) return nullptr;
  // Ids 9 and 4 give the key (4, 9) whichever comes first; xIsA tells the caller whether its x
  // became side a, for turning normals.
  xIsA = cx->id() < cy->id();
  const PairKey key{xIsA ? cx->id() : cy->id(), xIsA ? cy->id() : cx->id(), x->trigger || y->trigger};
  bool fresh = false;
  // The value offered is the index the new touch is about to get; for a known pair the earlier
  // index comes back instead.
  const uint32_t at = touchIndex_.emplace(key, static_cast<uint32_t>(touches_.size()), fresh);
  if (fresh) {
    Touch t;
    t.key = key;
    t.a = xIsA ? cx : cy;
    t.b = xIsA ? cy : cx;
    touches_.push_back(t);
  }
  return &touches_[at];
}

void PhysicsSystem::addTouch(PhysicsEntry* x, PhysicsEntry* y, const Vec3& normalOnY, const Vec3& point,
                             float distance) {
  bool xIsA = false;
  // Normals are stored pointing towards side a, hence the flip when x is b. Points past the fourth
  // are dropped.
  if (Touch* t = touchOf(x, y, xIsA); t && t->count < 4)
    t->points[t->count++] = ContactPoint{point, xIsA ? normalOnY : -normalOnY, distance};
}

// Collects this step's touches from two sources: the solver's manifolds, and a probe around each
// controller, whose own body pairs only with dynamic ones.
void PhysicsSystem::gatherTouches() {
  touches_.clear();
  touchIndex_.clear();
  probeHits_.clear();
  btCollisionDispatcher& d = world_->dispatcher;
  const int n = d.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    // Bullet keeps a manifold while bounds overlap, even when the shapes do not meet.
    if (count == 0) continue;
    PhysicsEntry* x = entryOf(m->getBody0());
    PhysicsEntry* y = entryOf(m->getBody1());
    if (!x || !y || !x->collider || !y->collider) continue;
    // One lookup per manifold: its points all belong to the same pair.
    Touch* t = nullptr;
    bool xIsA = false;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet also keeps points of shapes still slightly apart: a gap of 0.005 counts as
      // touching, one of 0.015 does not.
      if (pt.getDistance() > kTouchSlop) continue;
      // The touch is created at the first point that qualifies, so a pair that is merely near
      // never gets one.
      if (!t && !(t = touchOf(x, y, xIsA))) break;
      if (t->count == 4) break;
      const Vec3 normal = fromBt(pt.m_normalWorldOnB);
      t->points[t->count++] = ContactPoint{fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                                           xIsA ? normal : -normal, pt.getDistance()};
    }
  }
  for (size_t i = 0; i < entries_.size(); ++i) {
    PhysicsEntry* e = entries_[i].get();
    if (e->role != Role::Controller || !e->body) continue;
    auto* cc = static_cast<CharacterController*>(e->collider);
    // A skin of 0.02 gives a growth of 0.03; a negative skin counts as none.
    const float growth = std::max(0.0f, cc->skinWidth) + kTouchSlop;
    if (!e->probe || e->probeGrowth != growth) {
      const float r = std::max(e->desc.radius, 1e-3f);
      // The straight part uses the ungrown radius, so the capsule grows equally all round. Radius
      // 0.5 and height 2 become radius 0.53 and height 1 + 1.06 = 2.06.
      e->probeShape = std::make_unique<btCapsuleShape>(r + growth, std::max(0.0f, e->desc.height - 2.0f * r));
      e->probe = std::make_unique<btCollisionObject>();
      e->probe->setCollisionShape(e->probeShape.get());
      e->probe->setUserPointer(e);  // contacts of the probe are the controller's
      e->probeGrowth = growth;
    }
    e->probe->setWorldTransform(e->body->getWorldTransform());
    ControllerContacts<ProbeHit> cb;
    cb.self = e;
    cb.growth = growth;
    cb.out = &probeHits_;
    world_->world.contactTest(e->probe.get(), cb);
  }
  // A dynamic body may already have a touch with the controller from its manifold; the probe's
  // points then fill what room is left in it.
  for (const ProbeHit& r : probeHits_) addTouch(r.x, r.y, r.normalOnY, r.point, r.distance);
}

// [SECTION] contacts

bool PhysicsSystem::live(Collider* c) const { return c && c->entry_ != nullptr; }

bool PhysicsSystem::receives(const GameObject& obj) const {
  if (obj.destroyed() || !obj.activeInHierarchy()) return false;
  if (obj.scene() && obj.scene()->unloading) return false;
  return std::find(dying_.begin(), dying_.end(), &obj) == dying_.end();
}

namespace {

// Calls fn on every component of the collider's object and of its rigid body's object,
// enabled or not.
template <class F>
void forReceivers(const PhysicsSystem& sys, bool (PhysicsSystem::*receives)(const GameObject&) const, Collider& self,
                  F&& fn) {
  // The rigid body's object is added only when it differs, so a component is not called twice for
  // one event.
  GameObject* objects[2] = {&self.gameObject(), nullptr};
  if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != objects[0]) objects[1] = &rb->gameObject();
  for (GameObject* o : objects) {
    // Asked just before each object's turn, so a handler on the first can silence the second by
    // deactivating it.
    if (!o || !(sys.*receives)(*o)) continue;
    // Components only leave the list at the end of the frame; ones added by a handler wait.
    const auto& comps = o->components();
    const size_t n = comps.size();
    // Walks by index, since a component added by a handler may move the list's storage.
    for (size_t i = 0; i < n; ++i)
      if (Component* c = comps[i].get(); !c->destroyed()) fn(*c);
  }
}

}  // namespace

Vec3 PhysicsSystem::velocityOf(Collider& c) const {
  // Comes first because a controller keeps its own velocity from its last move, whatever rigid
  // body is above it.
  if (auto* cc = dynamic_cast<CharacterController*>(&c)) return cc->velocity();
  if (Rigidbody* rb = c.attachedRigidbody()) {
    // After the step the solver has already changed the velocity, so the one noted before it tells
    // how fast the two met.
    if (rb->entry_ && rb->entry_->dynamic()) return rb->entry_->preStepVelocity;
    return rb->velocity();
  }
  if (c.entry_ && c.entry_->body) return fromBt(c.entry_->body->getLinearVelocity());
  return Vec3(0.0f);
}

Collision PhysicsSystem::makeCollision(Collider& self, Collider& other, const Touch* t, bool selfIsA) const {
  Collision c;
  c.collider = &other;
  c.gameObject = &other.gameObject();
  c.transform = &other.transform();
  c.rigidbody = other.attachedRigidbody();
  c.thisCollider = &self;
  // Each side sees the opposite sign: for a ball falling at 8 onto a still floor, y is -8 for the
  // ball and 8 for the floor.
  c.relativeVelocity = velocityOf(self) - velocityOf(other);
  if (t)
    for (int i = 0; i < t->count; ++i) {
      ContactPoint p = t->points[i];
      // Touch normals point towards side a, so they are turned round when b is the receiver.
      if (!selfIsA) p.normal = -p.normal;
      c.contacts.push_back(p);
    }
  return c;
}

// Tells side a, then side b. It works from the pair's component pointers, since a collider may
// have left the world already. Callers pass a copy, which handlers cannot erase.
void PhysicsSystem::exitPair(const PairKey& key, const Pair& p) {
  Collider& a = *p.a;
  Collider& b = *p.b;
  if (key.trigger) {
    forReceivers(*this, &PhysicsSystem::receives, a, [&](Component& c) { c.onTriggerExit(b); });
    forReceivers(*this, &PhysicsSystem::receives, b, [&](Component& c) { c.onTriggerExit(a); });
  } else {
    Collision ca = makeCollision(a, b, nullptr, true);
    forReceivers(*this, &PhysicsSystem::receives, a, [&](Component& c) { c.onCollisionExit(ca); });
    Collision cb = makeCollision(b, a, nullptr, false);
    forReceivers(*this, &PhysicsSystem::receives, b, [&](Component& c) { c.onCollisionExit(cb); });
  }
}

// Turns touches into events, then delivers them. A ball crossing a trigger volume gets Enter and
// Stay in its first step, Stay in each later one, and Exit in the first step without a touch.
// Solid contacts get only Enter and Exit.
void PhysicsSystem::dispatch() {
  events_.clear();
  nextPairs_.clear();
  for (size_t i = 0; i < touches_.size(); ++i) {
    const Touch& t = touches_[i];
    const Pair* old = pairs_.find(t.key);
    // Carries the announced mark over from the last step, so a continuing pair still gets its Exit
    // later.
    const Pair p{t.a, t.b, old ? old->announced : false};
    bool fresh = false;
    nextPairs_.emplace(t.key, p, fresh);
    if (!old) events_.push_back(Event{EventKind::Enter, t.key, p, static_cast<int>(i)});
    if (t.key.trigger) events_.push_back(Event{EventKind::Stay, t.key, p, static_cast<int>(i)});
  }
  // Announced pairs that are no longer touching exit, in key order.
  exits_.clear();
  pairs_.forEach([&](const PairKey& key, const Pair& p) {
    if (p.announced && !nextPairs_.find(key)) exits_.push_back(Event{EventKind::Exit, key, p, -1});
  });
  std::sort(exits_.begin(), exits_.end(), [](const Event& x, const Event& y) { return x.key < y.key; });
  events_.insert(events_.end(), exits_.begin(), exits_.end());
  // Swapped before delivery, so that a handler removing a collider makes removeEntry() work on the
  // current pairs.
  pairs_.swap(nextPairs_);

  // Handlers may remove colliders (and their pairs) but never dispatch again, so the list of
  // events and touches stays put while it is delivered.
  for (size_t e = 0; e < events_.size(); ++e) {
    const Event ev = events_[e];
    Collider* a = ev.pair.a;
    Collider* b = ev.pair.b;
    if (ev.kind == EventKind::Exit) {
      // An ended pair is no longer in pairs_, so removeEntry() cannot have sent its Exit; it goes
      // out here even if a collider has left since.
      exitPair(ev.key, ev.pair);
      continue;
    }
    // A handler may have removed either side since the list was made.
    Pair* live = pairs_.find(ev.key);
    if (!live || !this->live(a) || !this->live(b)) continue;
    if (ev.kind == EventKind::Enter) {
      // Set before the handlers run: if one of them removes a collider, removeEntry() then knows
      // that an Exit is due.
      live->announced = true;
      if (ev.key.trigger) {
        forReceivers(*this, &PhysicsSystem::receives, *a, [&](Component& c) { c.onTriggerEnter(*b); });
        forReceivers(*this, &PhysicsSystem::receives, *b, [&](Component& c) { c.onTriggerEnter(*a); });
      } else {
        const Touch* t = &touches_[static_cast<size_t>(ev.touch)];
        Collision ca = makeCollision(*a, *b, t, true);
        forReceivers(*this, &PhysicsSystem::receives, *a, [&](Component& c) { c.onCollisionEnter(ca); });
        Collision cb = makeCollision(*b, *a, t, false);
        forReceivers(*this, &PhysicsSystem::receives, *b, [&](Component& c) { c.onCollisionEnter(cb); });
      }
    } else if (live->announced) {
      forReceivers(*this, &PhysicsSystem::receives, *a, [&](Component& c) { c.onTriggerStay(*b); });
      forReceivers(*this, &PhysicsSystem::receives, *b, [&](Component& c) { c.onTriggerStay(*a); });
    }
  }
}

// [SECTION] queries

std::vector<Collider*> PhysicsSystem::overlapSphere(const Vec3& center, float radius, uint32_t layerMask,
                                                    TriggerQuery triggers) {
  std::vector<Collider*> out;
  overlapSphere(center, radius, out, layerMask, triggers);
  return out;
}

void PhysicsSystem::overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                  TriggerQuery triggers) {
  // Cleared before the checks, so bad input leaves an empty list and not the results of an earlier
  // call.
  out.clear();
  if (!finite(center) || !std::isfinite(radius) || radius < 0.0f) {
    Log::error("overlapSphere: centre and radius must be finite and the radius not negative");
    return;
  }
  syncForQuery();
  // A radius of zero is allowed and acts as a tiny sphere, in effect a point test.
  btSphereShape sphere(std::max(radius, 1e-4f));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));

  struct Overlaps : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    uint32_t mask = 0;
    TriggerQuery triggers = TriggerQuery::Collide;
    std::vector<Collider*>* out = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return matchesQuery(entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > 0.0f) return 0;
      // Bullet may pass the probe on either side, so the other object has to be picked out.
      const btCollisionObject* o = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
      const PhysicsEntry* e = entryOf(o);
      // One collider can report many points, a mesh for several triangles, but is listed once.
      if (e && e->collider && std::find(out->begin(), out->end(), e->collider) == out->end())
        out->push_back(e->collider);
      return 0;
    }
  } cb;
  cb.probe = &probe;
  cb.mask = layerMask;
  cb.triggers = triggers;
  cb.out = &out;
  world_->world.contactTest(&probe, cb);
}

bool PhysicsSystem::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                            RaycastHit* hit, TriggerQuery triggers) {
  if (!finite(origin) || !finite(direction) || std::isnan(maxDistance)) {
    Log::error("raycast: origin, direction and distance must be numbers");
    return false;
  }
  const float len = glm::length(direction);
  // The direction need not have unit length, but must have some. Zero and negative distances miss
  // without an error.
  if (len < 1e-8f || !(maxDistance > 0.0f)) return false;
  const Vec3 dir = direction / len;
  // An infinite distance is accepted and cut to the limit, which keeps the ray's end finite.
  const float dist = std::min(maxDistance, kMaxRayDistance);
  syncForQuery();

  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * dist);
  struct Nearest : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    uint32_t mask = 0;
    TriggerQuery triggers = TriggerQuery::Collide;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return matchesQuery(entryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), mask, triggers);
    }
  } cb(from, to);
  cb.mask = layerMask;
  cb.triggers = triggers;
  world_->world.rayTest(from, to, cb);
  // On a miss the caller's hit is left untouched.
  if (!cb.hasHit()) return false;
  if (hit) {
    const PhysicsEntry* e = entryOf(cb.m_collisionObject);
    hit->point = fromBt(cb.m_hitPointWorld);
    const Vec3 n = fromBt(cb.m_hitNormalWorld);
    // Should Bullet give no usable normal, the one reported faces back along the ray.
    hit->normal = glm::length(n) > 1e-6f ? glm::normalize(n) : -dir;
    // The fraction is of the shortened ray: 0.25 of a ray of 40 is a distance of 10.
    hit->distance = cb.m_closestHitFraction * dist;
    hit->collider = e ? e->collider : nullptr;
    hit->rigidbody = hit->collider ? hit->collider->attachedRigidbody() : nullptr;
  }
  return true;
}

}  // namespace stomp
