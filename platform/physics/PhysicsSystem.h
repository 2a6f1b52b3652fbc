#pragma once
// The physics world on Bullet. Each runtime fixed step it syncs colliders from their
// transforms, steps the world once by exactly that step, writes dynamic bodies back to their
// transforms and then delivers contacts: trigger enter, stay (every step while overlapping),
// exit; collision enter, exit. Contacts reach every component of both objects, disabled ones
// included. Removing a collider (disable, deactivation, destruction) reports exits at once to
// the side that remains.
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PairTable.h"

namespace stomp {

class Collider;
class Rigidbody;
class CharacterController;
struct PhysicsEntry;
struct PhysicsWorld;

/// What a ray hit.
struct RaycastHit {
  /// Where it hit, in world space.
  Vec3 point{0.0f};
  /// The surface's normal there.
  Vec3 normal{0.0f};
  /// Distance from the ray's origin.
  float distance = 0.0f;
  /// The collider hit.
  Collider* collider = nullptr;
  /// That collider's rigid body; null when it has none.
  Rigidbody* rigidbody = nullptr;
  /// The object of the collider hit.
  GameObject* gameObject() const;
};

/// Whether queries hit triggers.
enum class TriggerQuery { Collide, Ignore };

/// The layer-mask bit of a layer 0 … 31; 0 for anything else.
inline uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

/// The Bullet world of a runtime: bodies, colliders, queries and contacts, stepped once per fixed step.
class PhysicsSystem : public RuntimeSystem {
 public:
  /// An empty world with the default gravity.
  PhysicsSystem();
  ~PhysicsSystem() override;

  /// The physics system of a runtime, or null when it has none.
  static PhysicsSystem* of(Runtime& rt);

  /// Acceleration applied to bodies that use gravity.
  Vec3 gravity() const { return gravity_; }
  /// Sets gravity for every body.
  void setGravity(const Vec3& g);

  /// Every collider touching the sphere, triggers included, the caller's own as well.
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = ~0u,
                                       TriggerQuery triggers = TriggerQuery::Collide);
  /// The same into `out` (cleared first), so a caller that probes every step reuses its buffer.
  void overlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask = ~0u,
                     TriggerQuery triggers = TriggerQuery::Collide);
  /// Nearest hit along the ray. An infinite distance reaches kMaxRayDistance.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance = std::numeric_limits<float>::infinity(),
               uint32_t layerMask = ~0u, RaycastHit* hit = nullptr, TriggerQuery triggers = TriggerQuery::Collide);
  /// How far an infinite ray reaches.
  static constexpr float kMaxRayDistance = 20000.0f;

  /// Pushes transform changes made by game code into the world now. Steps do this, and queries
  /// do it once per frame; call it to query objects moved earlier in the same frame.
  void syncTransforms();

  /// Fixed steps the world has taken.
  long long stepCount() const { return steps_; }
  /// Bodies in the world.
  int bodyCount() const;

  void physicsStep(Runtime& rt, float dt) override;
  void objectDestroyed(Runtime& rt, GameObject& obj) override;
  void objectActiveChanged(Runtime& rt, GameObject& obj) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;

  struct Pair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool announced = false;  // enter delivered
  };
  struct Touch {
    PairKey key;
    Collider* a = nullptr;
    Collider* b = nullptr;
    ContactPoint points[4];  // normals point from b towards a
    int count = 0;
  };
  struct ProbeHit {
    PhysicsEntry* x;
    PhysicsEntry* y;
    Vec3 normalOnY;  // from y towards x
    Vec3 point;
    float distance;
  };
  enum class EventKind { Enter, Stay, Exit };
  struct Event {
    EventKind kind;
    PairKey key;
    Pair pair;
    int touch;
  };

  void attach(Runtime& rt);
  // Brings the world in line with the colliders and rigid body of obj.
  void refresh(GameObject& obj);
  void refreshTree(GameObject& obj);
  PhysicsEntry* createEntry(Collider* c, Rigidbody* rb, int role);
  void buildBody(PhysicsEntry& e);
  void destroyBody(PhysicsEntry& e);
  void removeEntry(PhysicsEntry* e, bool deliverExits);
  void configureRigidbody(PhysicsEntry& e);
  void syncEntry(PhysicsEntry& e);
  void syncForQuery();
  void writeBack(PhysicsEntry& e);
  void gatherTouches();
  Touch* touchOf(PhysicsEntry* x, PhysicsEntry* y, bool& xIsA);
  void addTouch(PhysicsEntry* x, PhysicsEntry* y, const Vec3& normalOnY, const Vec3& point, float distance);
  void dispatch();
  void exitPair(const PairKey& key, const Pair& p);
  bool receives(const GameObject& obj) const;
  Vec3 velocityOf(Collider& c) const;
  Collision makeCollision(Collider& self, Collider& other, const Touch* t, bool selfIsA) const;
  bool live(Collider* c) const;

  std::unique_ptr<PhysicsWorld> world_;
  Runtime* rt_ = nullptr;
  bool scanned_ = false;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  long long steps_ = 0;
  float lastDt_ = 0.02f;
  long long syncedFrame_ = -1;  // frame of the last sync made for a query
  long long syncedStep_ = -1;

  std::vector<std::unique_ptr<PhysicsEntry>> entries_;
  std::unordered_map<uint64_t, PhysicsEntry*> byCollider_;
  std::unordered_map<uint64_t, PhysicsEntry*> shells_;  // rigid bodies without a solid collider

  // Per-step bookkeeping is kept from step to step, so a steady town allocates nothing here.
  PairTable<Pair> pairs_;
  PairTable<Pair> nextPairs_;
  PairTable<uint32_t> touchIndex_;  // pair -> index in touches_
  std::vector<Touch> touches_;       // in the order first seen
  std::vector<ProbeHit> probeHits_;
  std::vector<Event> events_;
  std::vector<Event> exits_;
  std::vector<GameObject*> dying_;
};

}  // namespace stomp
