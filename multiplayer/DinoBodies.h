#pragma once
// Keeps the room's dinosaurs out of each other's bodies. A dinosaur's character controller is
// an upright capsule as wide as its body but only half as long, so against another dinosaur's
// capsule a head stood deep in the other's flank. Seen from above, each dinosaur here is a
// capsule along its heading, as long and as wide as its hit box; after everyone has moved,
// a dinosaur run on this copy (the player's own, the master's bots) that overlaps another is
// pushed out through its own controller, so walls still hold it. A remote copy follows its
// owner alone, whose copy pushes it out in turn. Two run here share the push by how far each
// walked into the other this frame, so, as across copies, the one that walks in is stopped.
// Sits on the town's object tagged "Network", beside the room session.
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace stomp {

class CharacterController;

// One dinosaur seen from above: a segment from tail to head with a radius round it.
struct DinoFootprint {
  Vec2 centre{0.0f};
  Vec2 heading{0.0f, 1.0f};  // unit
  float halfLength = 0.0f;   // of the segment
  float radius = 0.0f;
};
// How far and which way `a` must move to stand clear of `b` (zero when they do not overlap).
Vec2 separation(const DinoFootprint& a, const DinoFootprint& b);
// The footprint of a dinosaur whose controller has radius `r`: its body is four radii long.
DinoFootprint footprintOf(const Vec3& position, const Vec3& forward, float r);

class DinoBodies : public Component {
  STOMP_COMPONENT(DinoBodies)
 public:
  static void registerFields(FieldBuilder<DinoBodies>& fields);

  int pushes = 0;  // pushes made on this copy, read back for inspection

  void lateUpdate() override;

 private:
  struct Body {
    GameObject* object;
    CharacterController* controller;
    DinoFootprint foot;
    float y, height;
    bool local;
    Vec2 moved{0.0f};  // since the last frame's pass
    Vec2 push{0.0f};
  };
  std::vector<Body> bodies_;
  std::vector<std::pair<ObjectHandle, Vec2>> last_;  // where each stood after the last pass
  std::vector<GameObject*> scratch_;
};

}  // namespace stomp
